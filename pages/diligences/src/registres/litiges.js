// Page Litiges : formulaire, enregistrement (et retour au dossier ouvert), liste avec épingles,
// recherche, filtres, puces et tri.
// Publie : litTagFilter, fillCtrSel, editLit, sjApresFormulaireLitige, renderLit, sjApresRenduLit, sjListeLit.
// Interne : _regLigneLit.
// Attend : closeM, currentLitIdx, DB, editIdx, emptyRow, jxBadge, openM, openTimeline, pfDataKey, rb,
// renderTagBadges, sb, setSel, setTags, sjAuDemarrage, sjMontantLu, sjMontantTexte, sjMontrerLigne, sjRead,
// sjRefSuivante, sjRegistres, sjTrierRegistre, sortState, tags, toast.
'use strict';
const {
  _regATags, _regBoutonsLigne, _regBrancherPuces, _regDessinerPuces, _regEcrire, _regEl, _regLire,
  _regPersister, _regSuite, _regSurChangement, _regSurClic, _regTexte,
} = sjRegistres;

const litTagFilter = [];

// Les références épinglées du profil ouvert (une valeur illisible compte pour aucune).
function sjPins() {
  const p = sjRead(pfDataKey('sj1-pins'), []);
  return Array.isArray(p) ? p : [];
}

function fillCtrSel() {
  const sel = _regEl('l-ctr-sel');
  if (!sel) return;
  sel.innerHTML = html`<option value="">– Aucun –</option>${(DB.ctr || []).map(function (c) {
    return c ? html`<option value="${c.ref}">${c.ref} – ${c.titre}</option>` : '';
  })}`;
}

const _REG_CHAMPS_LIT = ['l-obj', 'l-adv', 'l-jur', 'l-aud', 'l-aud-heure', 'l-chambre', 'l-rg', 'l-risque',
  'l-honoraires', 'l-date', 'l-date-dec', 'l-avocat', 'l-avocat-contact', 'l-notes'];

// « Plus de détails » s'ouvre quand un de ses champs porte quelque chose.
function _regOuvrirDetails() {
  const bloc = _regEl('l-details');
  if (!bloc) return;
  let plein = (tags.l || []).length > 0;
  Array.prototype.forEach.call(bloc.querySelectorAll('select, input, textarea'), function (el) {
    if (plein || el.id === 'l-ti') return;
    if (el.tagName === 'SELECT') { if (el.selectedIndex > 0) plein = true; return; }
    const v = String(el.value || '').trim();
    if (v !== '' && v !== '0') plein = true;
  });
  bloc.open = plein;
}

function nouveauLit() {
  editIdx = -1;
  _REG_CHAMPS_LIT.forEach(function (id) { _regEcrire(id, ''); });
  setSel('l-type-presc', '');
  setSel('l-stat', 'Actif');
  fillCtrSel();
  const t = _regEl('m-lit-t');
  if (t) t.textContent = 'Nouveau litige';
  setTags('l', 'l-tw', 'l-ti', []);
  _regOuvrirDetails();
  openM('m-lit');
}

function editLit(i) {
  const l = DB.lit[i];
  if (!l) return;
  editIdx = i;
  const champs = { 'l-obj': 'obj', 'l-adv': 'adv', 'l-jur': 'jur', 'l-aud': 'aud', 'l-aud-heure': 'aud_heure',
    'l-chambre': 'chambre', 'l-rg': 'rg', 'l-risque': 'risque', 'l-honoraires': 'honoraires', 'l-date': 'date',
    'l-date-dec': 'date_dec', 'l-avocat': 'avocat', 'l-avocat-contact': 'avocat_contact', 'l-notes': 'notes' };
  Object.keys(champs).forEach(function (id) { _regEcrire(id, l[champs[id]]); });
  setSel('l-niv', l.niv);
  setSel('l-stat', l.stat);
  setSel('l-type-presc', l.type_presc);
  fillCtrSel();
  setSel('l-ctr-sel', l.ctr);
  const t = _regEl('m-lit-t');
  if (t) t.textContent = 'Modifier le litige';
  setTags('l', 'l-tw', 'l-ti', l.tags);
  _regOuvrirDetails();
  openM('m-lit');
  _regApresFormulaireLit.forEach(function (etape) { etape(i); });
}

// Ce qui suit l'ouverture du formulaire d'un litige, inscrit par les parties chargées ensuite
// (l'alerte de conflit d'intérêts).
const _regApresFormulaireLit = [];
function sjApresFormulaireLitige(etape) { _regApresFormulaireLit.push(etape); }

function saveLit() {
  const obj = _regLire('l-obj').trim();
  if (!obj) { alert('Objet requis'); return; }
  const champs = {
    obj: obj, adv: _regLire('l-adv'), jur: _regLire('l-jur'), rg: _regLire('l-rg'), risque: _regLire('l-risque'),
    honoraires: _regLire('l-honoraires'), niv: _regLire('l-niv'), date: _regLire('l-date'), date_dec: _regLire('l-date-dec'),
    aud: _regLire('l-aud'), aud_heure: _regLire('l-aud-heure'), chambre: _regLire('l-chambre'), notes: _regLire('l-notes'),
    type_presc: _regLire('l-type-presc'), stat: _regLire('l-stat'), ctr: _regLire('l-ctr-sel'),
    avocat: _regLire('l-avocat'), avocat_contact: _regLire('l-avocat-contact'), tags: (tags.l || []).slice(),
  };
  let fiche = editIdx >= 0 ? DB.lit[editIdx] : null;
  const cree = !fiche;
  if (fiche) {
    Object.assign(fiche, champs);
    if (!Array.isArray(fiche.events)) fiche.events = [];
  } else {
    fiche = Object.assign({ ref: sjRefSuivante('lit') }, champs, { events: [] });
    DB.lit.push(fiche);
  }
  // Le dossier montré est retrouvé par sa référence : le tri de la liste peut le déplacer.
  const pageDossier = _regEl('page-timeline');
  const dossierMontre = !!(pageDossier && pageDossier.classList.contains('active'));
  let refMontree = null;
  if (dossierMontre && typeof currentLitIdx === 'number' && DB.lit[currentLitIdx]) refMontree = DB.lit[currentLitIdx].ref;
  const ok = _regPersister();
  closeM('m-lit');
  _regSuiteLit.garder = fiche;
  renderLit();
  if (ok) toast(cree ? 'Litige créé' : 'Litige mis à jour');
  if (dossierMontre) {
    let k = -1;
    for (let j = 0; j < DB.lit.length; j++) if (DB.lit[j] && DB.lit[j].ref === refMontree) { k = j; break; }
    if (k >= 0) openTimeline(k);
  } else {
    sjMontrerLigne('lit', fiche);
  }
}

function _regTriLit() {
  const s = typeof sortState === 'object' && sortState && sortState.lit;
  if (!s || !s.col) return;
  sjTrierRegistre(DB.lit, function (l) {
    if (!l) return s.col === 'risque' ? 0 : '';
    return s.col === 'risque' ? sjMontantLu(l.risque) : _regTexte(l[s.col]);
  }, s.dir === -1 ? -1 : 1);
}

// Les litiges à montrer, épinglés d'abord (chaque groupe dans l'ordre du registre) : [{ r, i, pin }].
// avance : false pour ignorer les critères de la barre avancée (les cartes).
function sjListeLit(avance) {
  const pins = sjPins();
  const q = _regLire('search-lit').toLowerCase();
  const stat = _regLire('filter-lit-stat'), niv = _regLire('filter-lit-niv');
  const epingles = [], autres = [];
  (DB.lit || []).forEach(function (l, i) {
    if (!l) return;
    const pin = pins.indexOf(l.ref) !== -1;
    (pin ? epingles : autres).push({ r: l, i: i, pin: pin });
  });
  return epingles.concat(autres).filter(function (x) {
    const l = x.r;
    if (q && JSON.stringify(l).toLowerCase().indexOf(q) === -1) return false;
    if (stat && l.stat !== stat) return false;
    if (niv && l.niv !== niv) return false;
    if (!_regATags(l, litTagFilter)) return false;
    if (avance !== false && !sjRegistres._litAdvFilter(l)) return false;
    return true;
  });
}

function _regLigneLit(x) {
  const l = x.r, i = x.i;
  const ctr = l.ctr ? html`<span class="lien reg-lien">${l.ctr}</span>` : '–';
  const montant = sjMontantLu(l.risque);
  const risque = html`${montant ? html`<div>${sjMontantTexte(montant)}</div>` : ''}${rb(l.niv)}`;
  const titrePin = x.pin ? 'Désépingler' : 'Épingler';
  const pin = html`<button type="button" class="pin-btn${x.pin ? ' pinned' : ''}" data-act="pin" data-idx="${i}" title="${titrePin}" aria-label="${titrePin}">📌</button>`;
  return html`<tr data-reg="lit" data-idx="${i}"><td><code class="reg-code">${l.ref}</code>${
    x.pin ? html` <span title="Épinglé">📌</span>` : ''}</td><td>${l.obj}${l.aud ? html` ${jxBadge(l.aud)}` : ''}</td><td>${
    l.adv}</td><td>${l.jur || '–'}</td><td>${ctr}</td><td>${renderTagBadges(l.tags)}</td><td>${risque}</td><td>${
    sb(l.stat)}</td>${_regBoutonsLigne(i, pin)}</tr>`;
}

// Les premières lignes, la suite à la demande : deux mille litiges dessinés d'un coup gelaient la page.
const _regSuiteLit = _regSuite('lit', 'litiges', 50);

function renderLit() {
  if (!Array.isArray(DB.lit)) DB.lit = [];
  sjRegistres._popJur();
  _regTriLit();
  _regDessinerPuces('tag-filters-lit', DB.lit, litTagFilter);
  const liste = sjListeLit();
  // D'autres critères : on repart des premières lignes.
  const criteres = JSON.stringify([_regLire('search-lit'), _regLire('filter-lit-stat'), _regLire('filter-lit-niv'), litTagFilter,
    typeof sortState === 'object' && sortState ? sortState.lit : null, _regLire('fadv-lit-jur'), _regLire('fadv-lit-from'),
    _regLire('fadv-lit-to'), typeof sjRegistres._echAvance === 'object' && sjRegistres._echAvance ? sjRegistres._echAvance.tous : null]);
  const corps = _regEl('list-lit');
  if (corps) {
    _regSuiteLit.poser(corps, _regSuiteLit.montres(liste, criteres, corps), liste.length, _regLigneLit,
      html`${emptyRow(9, 'Aucun litige à afficher. Ouvrez-en un avec « + Nouveau litige », ou modifiez vos filtres.')}`);
  }
  _regApresRenduLit.forEach(function (etape) { etape(); });
}

// Ce qui suit le dessin de la liste, inscrit par les parties chargées ensuite (les cartes).
const _regApresRenduLit = [];
function sjApresRenduLit(etape) { _regApresRenduLit.push(etape); }

sjAuDemarrage(function () {
  _regSuiteLit.brancher(renderLit);
});

sjAuDemarrage(function () {
  _regSurClic('btn-new-lit', function () { nouveauLit(); });
  _regSurClic('btn-lit-save', function () { saveLit(); });
  _regSurChangement('search-lit', 'input', function () { renderLit(); });
  ['filter-lit-stat', 'filter-lit-niv'].forEach(function (id) {
    _regSurChangement(id, 'change', function () { renderLit(); });
  });
  _regBrancherPuces('tag-filters-lit', function () { return litTagFilter; }, function () { renderLit(); });
});
