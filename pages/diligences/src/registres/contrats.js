// Page Contrats : formulaire, enregistrement, duplication, tri, liste filtrée.
// Publie : editCtr, dupCtr, renderCtr, sjApresRenduCtr, sjListeCtr, sjTrierRegistre.
// Attend : closeM, ctrTagFilter, DB, editIdx, emptyRow, fmtDate, jxBadge, openM, renderTagBadges, sb,
// setSel, setTags, sjAuDemarrage, sjDenonciation, sjMontrerLigne, sjRefSuivante, sjRegistres, sortState,
// tags, toast.
'use strict';
const {
  _regATags, _regBoutonsLigne, _regBrancherPuces, _regContient, _regSuite, _regDessinerPuces, _regEcrire, _regEl,
  _regLire, _regPersister, _regSurChangement, _regSurClic,
} = sjRegistres;

function nouveauCtr() {
  editIdx = -1;
  ['c-titre', 'c-partie', 'c-soc', 'c-debut', 'c-fin', 'c-val', 'c-notes', 'c-preavis'].forEach(function (id) { _regEcrire(id, ''); });
  const box = _regEl('c-tacite');
  if (box) box.checked = false;
  setSel('c-preavis-unite', 'jours');
  setSel('c-statut', 'En cours');
  const t = _regEl('m-ctr-t');
  if (t) t.textContent = 'Nouveau contrat';
  setTags('c', 'c-tw', 'c-ti', []);
  openM('m-ctr');
}

function editCtr(i) {
  const c = DB.ctr[i];
  if (!c) return;
  editIdx = i;
  _regEcrire('c-titre', c.titre);
  setSel('c-type', c.type);
  _regEcrire('c-partie', c.partie);
  _regEcrire('c-soc', c.soc);
  _regEcrire('c-debut', c.debut);
  _regEcrire('c-fin', c.fin);
  _regEcrire('c-preavis', c.preavis);
  setSel('c-preavis-unite', c.preavis_unite || 'jours');
  const box = _regEl('c-tacite');
  if (box) box.checked = !!c.tacite;
  _regEcrire('c-val', c.val);
  setSel('c-statut', c.stat);
  _regEcrire('c-notes', c.notes);
  const t = _regEl('m-ctr-t');
  if (t) t.textContent = 'Modifier le contrat';
  setTags('c', 'c-tw', 'c-ti', c.tags);
  openM('m-ctr');
}

function saveCtr() {
  const titre = _regLire('c-titre').trim();
  if (!titre) { alert('Titre requis'); return; }
  const box = _regEl('c-tacite');
  const champs = {
    titre: titre, type: _regLire('c-type'), partie: _regLire('c-partie'), soc: _regLire('c-soc'),
    debut: _regLire('c-debut'), fin: _regLire('c-fin'), preavis: _regLire('c-preavis'),
    preavis_unite: _regLire('c-preavis-unite') || 'jours', tacite: !!(box && box.checked),
    val: _regLire('c-val'), stat: _regLire('c-statut'), notes: _regLire('c-notes'), tags: (tags.c || []).slice(),
  };
  let fiche = editIdx >= 0 ? DB.ctr[editIdx] : null;
  const cree = !fiche;
  if (fiche) Object.assign(fiche, champs);
  else { fiche = Object.assign({ ref: sjRefSuivante('ctr') }, champs); DB.ctr.push(fiche); }
  const ok = _regPersister();
  closeM('m-ctr');
  _regSuiteCtr.garder = fiche;
  renderCtr();
  if (ok) toast(cree ? 'Contrat créé' : 'Contrat mis à jour');
  sjMontrerLigne('ctr', fiche);
}

// Copie d'un contrat avec une référence neuve et sa propre liste d'étiquettes, ajoutée en fin de registre.
function dupCtr(i) {
  const c = DB.ctr[i];
  if (!c) return;
  const copie = JSON.parse(JSON.stringify(c));
  copie.ref = sjRefSuivante('ctr');
  copie.titre = (c.titre || '') + ' (copie)';
  copie.tags = Array.isArray(c.tags) ? c.tags.slice() : [];
  DB.ctr.push(copie);
  const ok = _regPersister();
  _regSuiteCtr.garder = copie;
  renderCtr();
  if (ok) toast('Contrat dupliqué : ' + copie.ref);
}

// Trie un registre sur place, de façon stable ; cle(r) donne la valeur comparée.
function sjTrierRegistre(liste, cle, dir) {
  const avec = liste.map(function (r, k) { return { r: r, k: k, v: cle(r) }; });
  avec.sort(function (a, b) {
    const c = typeof a.v === 'number' && typeof b.v === 'number' ? a.v - b.v : (a.v < b.v ? -1 : a.v > b.v ? 1 : 0);
    return c * dir || a.k - b.k;
  });
  for (let k = 0; k < avec.length; k++) liste[k] = avec[k].r;
  return liste;
}

function _regTexte(v) { return v === null || v === undefined ? '' : String(v); }

// Période de la barre avancée : un contrat passe quand sa période croise [Du, Au] ; une date
// absente (du contrat ou du filtre) ne retient rien.
function _regCtrPeriode(c) {
  const du = _regLire('fadv-ctr-from'), au = _regLire('fadv-ctr-to');
  if (du && c.fin && String(c.fin) < du) return false;
  if (au && c.debut && String(c.debut) > au) return false;
  return true;
}

function sjListeCtr() {
  const q = _regLire('search-ctr');
  const stat = _regLire('filter-ctr-stat'), type = _regLire('filter-ctr-type');
  const out = [];
  (DB.ctr || []).forEach(function (c, i) {
    if (!c) return;
    if (!_regContient(c, q)) return;
    if (!_regATags(c, ctrTagFilter)) return;
    if (stat && c.stat !== stat) return;
    if (type && c.type !== type) return;
    if (!_regCtrPeriode(c)) return;
    out.push({ r: c, i: i });
  });
  return out;
}

function _regTriCtr() {
  const s = typeof sortState === 'object' && sortState && sortState.ctr;
  if (!s || !s.col) return;
  sjTrierRegistre(DB.ctr, function (c) {
    if (!c) return '';
    if (s.col === 'fin' && !c.fin) return '9999';
    return _regTexte(c[s.col]);
  }, s.dir === -1 ? -1 : 1);
}

function _regLigneCtr(c, i) {
  const den = sjDenonciation(c);
  const fin = c.fin ? html`${fmtDate(c.fin)} ${jxBadge(c.fin)}${
    den ? html`<div class="reg-denonciation">dénoncer avant le ${fmtDate(den)} ${jxBadge(den)}</div>` : ''}` : '–';
  const lies = (DB.lit || []).filter(function (l) { return l && c.ref && l.ctr === c.ref; });
  const litiges = lies.length ? lies.map(function (l, k) { return html`${k ? ' ' : ''}<span class="reg-insecable">⚠ ${l.ref}</span>`; }) : '–';
  return html`<tr data-reg="ctr" data-idx="${i}"><td><code class="reg-code">${c.ref}</code></td><td><strong>${
    c.titre}</strong></td><td>${c.type}</td><td>${c.partie}</td><td>${fin}</td><td>${renderTagBadges(c.tags)}</td><td>${
    litiges}</td><td>${sb(c.stat)}</td>${_regBoutonsLigne(i)}</tr>`;
}

// Les premières lignes, la suite à la demande : quelques centaines de lignes bloquaient la page
// plus de 200 ms à chaque dessin.
const _regSuiteCtr = _regSuite('ctr', 'contrats', 50);

function renderCtr() {
  if (!Array.isArray(DB.ctr)) DB.ctr = [];
  _regTriCtr();
  _regDessinerPuces('tag-filters-ctr', DB.ctr, ctrTagFilter);
  const liste = sjListeCtr();
  // D'autres critères : on repart des premières lignes.
  const criteres = JSON.stringify([_regLire('search-ctr'), _regLire('filter-ctr-stat'), _regLire('filter-ctr-type'), ctrTagFilter,
    typeof sortState === 'object' && sortState ? sortState.ctr : null, _regLire('fadv-ctr-from'), _regLire('fadv-ctr-to'),
    typeof sjRegistres._echAvance === 'object' && sjRegistres._echAvance ? sjRegistres._echAvance.tous : null]);
  const corps = _regEl('list-ctr');
  if (corps) {
    _regSuiteCtr.poser(corps, _regSuiteCtr.montres(liste, criteres, corps), liste.length,
      function (x) { return _regLigneCtr(x.r, x.i); },
      html`${emptyRow(9, 'Aucun contrat à afficher. Ajoutez le premier avec « + Nouveau contrat », ou modifiez vos filtres.')}`);
  }
  _regApresRenduCtr.forEach(function (etape) { etape(); });
}

// Ce qui suit le dessin de la liste, inscrit par les parties chargées ensuite (cartes, « ▸ » des lignes).
const _regApresRenduCtr = [];
function sjApresRenduCtr(etape) { _regApresRenduCtr.push(etape); }

function _regReinitCtr() {
  _regEcrire('fadv-ctr-from', '');
  _regEcrire('fadv-ctr-to', '');
  renderCtr();
}

sjAuDemarrage(function () {
  _regSuiteCtr.brancher(renderCtr);
});

sjAuDemarrage(function () {
  _regSurClic('btn-new-ctr', function () { nouveauCtr(); });
  _regSurClic('btn-ctr-save', function () { saveCtr(); });
  _regSurClic('fadv-ctr-reset', _regReinitCtr);
  _regSurChangement('search-ctr', 'input', function () { renderCtr(); });
  ['filter-ctr-stat', 'filter-ctr-type', 'fadv-ctr-from', 'fadv-ctr-to'].forEach(function (id) {
    _regSurChangement(id, 'change', function () { renderCtr(); });
  });
  _regBrancherPuces('tag-filters-ctr', function () { return ctrTagFilter; }, function () { renderCtr(); });
});

Object.assign(sjRegistres, { _regTexte });
