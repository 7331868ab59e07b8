// Page Sociétés : formulaire, enregistrement, liste filtrée et cartes.
// Publie : socTagFilter, editSoc, renderSoc, sjApresRenduSoc.
// Attend : closeM, DB, editIdx, emptyRow, openM, renderTagBadges, sb, setSel, setTags, showDetailModal,
// sjAuDemarrage, sjMontrerLigne, sjRefSuivante, sjRegistres, tags, toast.
'use strict';
const {
  _regATags, _regBoutonsLigne, _regBrancherPuces, _regContient, _regDessinerPuces, _regEcrire, _regEl, _regLire,
  _regPersister, _regSurChangement, _regSurClic,
} = sjRegistres;

const socTagFilter = [];

function nouvelleSoc() {
  editIdx = -1;
  ['s-nom', 's-siren', 's-adresse', 's-capital'].forEach(function (id) { _regEcrire(id, ''); });
  _regEcrire('s-pays', 'France');
  setSel('s-statut', 'Active');
  const t = _regEl('m-soc-t');
  if (t) t.textContent = 'Nouvelle société';
  setTags('s', 's-tw', 's-ti', []);
  openM('m-soc');
}

function editSoc(i) {
  const s = DB.soc[i];
  if (!s) return;
  editIdx = i;
  _regEcrire('s-nom', s.nom);
  setSel('s-forme', s.forme);
  _regEcrire('s-siren', s.siren);
  _regEcrire('s-pays', s.pays);
  _regEcrire('s-adresse', s.adresse);
  _regEcrire('s-capital', s.capital);
  setSel('s-statut', s.stat);
  const t = _regEl('m-soc-t');
  if (t) t.textContent = 'Modifier la société';
  setTags('s', 's-tw', 's-ti', s.tags);
  openM('m-soc');
}

function saveSoc() {
  const nom = _regLire('s-nom').trim();
  if (!nom) { alert('Nom requis'); return; }
  const pays = _regLire('s-pays');
  const champs = {
    nom: nom, forme: _regLire('s-forme'), siren: _regLire('s-siren'),
    pays: pays.trim() === '' ? 'France' : pays, adresse: _regLire('s-adresse'),
    capital: _regLire('s-capital'), stat: _regLire('s-statut'), tags: (tags.s || []).slice(),
  };
  let fiche = editIdx >= 0 ? DB.soc[editIdx] : null;
  const cree = !fiche;
  if (fiche) Object.assign(fiche, champs);
  else { fiche = Object.assign({ ref: sjRefSuivante('soc') }, champs); DB.soc.push(fiche); }
  const ok = _regPersister();
  closeM('m-soc');
  renderSoc();
  // Après un échec, l'alerte de persist a parlé : pas de message de réussite par-dessus.
  if (ok) toast(cree ? 'Société créée' : 'Société mise à jour');
  sjMontrerLigne('soc', fiche);
}

// Les sociétés que les filtres, la recherche et les puces laissent passer : [{ r, i }] dans l'ordre.
function sjListeSoc() {
  const q = _regLire('search-soc');
  const forme = _regLire('filter-soc-forme'), stat = _regLire('filter-soc-stat'), pays = _regLire('filter-soc-pays');
  const out = [];
  (DB.soc || []).forEach(function (s, i) {
    if (!s) return;
    if (!_regContient(s, q)) return;
    if (forme && s.forme !== forme) return;
    if (stat && s.stat !== stat) return;
    if (pays && s.pays !== pays) return;
    if (!_regATags(s, socTagFilter)) return;
    out.push({ r: s, i: i });
  });
  return out;
}

// Le filtre des pays se remplit une fois, tant qu'il n'offre que « Tous les pays ».
function _regRemplirPays() {
  const sel = _regEl('filter-soc-pays');
  if (!sel || sel.options.length > 1) return;
  const vus = [];
  (DB.soc || []).forEach(function (s) { if (s && s.pays && vus.indexOf(s.pays) === -1) vus.push(s.pays); });
  vus.sort(function (a, b) { return a < b ? -1 : a > b ? 1 : 0; });
  vus.forEach(function (p) {
    const o = document.createElement('option');
    o.value = p;
    o.textContent = p;
    sel.appendChild(o);
  });
}

// Contrats et litiges rattachés à une société (par son nom ou sa référence ; adversaire = son nom).
function _regLiensSoc(s) {
  const ctr = (DB.ctr || []).filter(function (c) { return c && c.soc && (c.soc === s.nom || c.soc === s.ref); }).length;
  const lit = (DB.lit || []).filter(function (l) { return l && l.adv && l.adv === s.nom; }).length;
  return { ctr: ctr, lit: lit };
}

function renderSoc() {
  _regRemplirPays();
  _regDessinerPuces('tag-filters-soc', DB.soc, socTagFilter);
  const liste = sjListeSoc();
  const corps = _regEl('list-soc');
  if (corps) {
    corps.innerHTML = liste.length ? html`${liste.map(function (x) {
      const s = x.r;
      return html`<tr data-reg="soc" data-idx="${x.i}"><td><strong>${s.nom}</strong></td><td>${
        s.forme}</td><td>${s.siren || '–'}</td><td>${s.pays}</td><td>${renderTagBadges(s.tags)}</td><td>${
        sb(s.stat)}</td>${_regBoutonsLigne(x.i)}</tr>`;
    })}` : html`${emptyRow(7, 'Aucune société trouvée')}`;
  }
  const cartes = _regEl('soc-crd-wrap');
  if (cartes) {
    cartes.innerHTML = liste.length ? html`${liste.map(function (x) {
      const s = x.r, n = _regLiensSoc(s);
      return html`<div class="data-card" data-card-reg="soc" data-idx="${x.i}" tabindex="0"><h3>🏢 ${
        s.nom}</h3><p>${s.forme} — ${s.pays}</p><p>SIREN: ${s.siren || '–'}${s.capital ? ' · Capital: ' + s.capital : ''}</p><div class="reg-carte-pied">${
        renderTagBadges(s.tags)}<span title="Contrats · Litiges">${n.ctr} contrat(s) · ${n.lit} litige(s)</span></div><div class="reg-carte-statut">${
        sb(s.stat)}</div></div>`;
    })}` : '<p class="empty-state">Aucune société trouvée</p>';
  }
  _regApresRenduSoc.forEach(function (etape) { etape(); });
}

// Ce qui suit le dessin de la liste, inscrit par les parties chargées ensuite (les « ▸ » des lignes).
const _regApresRenduSoc = [];
function sjApresRenduSoc(etape) { _regApresRenduSoc.push(etape); }

function _regReinitSoc() {
  ['search-soc', 'filter-soc-forme', 'filter-soc-stat', 'filter-soc-pays'].forEach(function (id) { _regEcrire(id, ''); });
  socTagFilter.length = 0;
  renderSoc();
}

// Une carte ouvre la fenêtre de détail.
function _regClicCarte(wrapId, type) {
  const el = _regEl(wrapId);
  if (!el) return;
  el.addEventListener('click', function (e) {
    const c = e.target && e.target.closest ? e.target.closest('[data-card-reg="' + type + '"]') : null;
    if (c) showDetailModal(type, +c.getAttribute('data-idx'));
  });
}

sjAuDemarrage(function () {
  _regSurClic('btn-new-soc', function () { nouvelleSoc(); });
  _regSurClic('btn-soc-save', function () { saveSoc(); });
  _regSurClic('fadv-soc-reset', _regReinitSoc);
  _regSurChangement('search-soc', 'input', function () { renderSoc(); });
  ['filter-soc-forme', 'filter-soc-stat', 'filter-soc-pays'].forEach(function (id) {
    _regSurChangement(id, 'change', function () { renderSoc(); });
  });
  _regBrancherPuces('tag-filters-soc', function () { return socTagFilter; }, function () { renderSoc(); });
  _regClicCarte('soc-crd-wrap', 'soc');
});
