// « Vue 360° Client » : tout ce qui touche une société (contrats, litiges, consultations, risque).
// Publie : renderV360Sel, renderV360, loadVue360, tbVue360.
// Attend : DB, editCtr, goPage, openTimeline, sjAuDemarrage, sjMontantLu, sjMontantTexte, sjNomPlat,
// sjSuivi.
'use strict';
const { _tbListes } = sjSuivi;

function _tbLieA(s, n) {
  if (!n) return false;
  if (n === s.nom || n === s.ref) return true;
  const a = sjNomPlat(n), b = sjNomPlat(s.nom);
  return !!a && a === b;
}

// Ce qui est lié à la société d'index `i` : { s, ctr, lit, cons, risque } (listes de { x, i }).
function tbVue360(db, i) {
  const b = _tbListes(db);
  const s = b.soc[i];
  if (!s) return null;
  const tags = x => Array.isArray(x.tags) && x.tags.indexOf(s.nom) >= 0;
  const ctr = [];
  b.ctr.forEach((c, k) => { if (_tbLieA(s, c.soc) || _tbLieA(s, c.partie) || tags(c)) ctr.push({ x: c, i: k }); });
  const refs = new Set(ctr.map(c => c.x.ref).filter(Boolean));
  const lit = [];
  b.lit.forEach((l, k) => {
    if ((l.ctr && refs.has(l.ctr)) || _tbLieA(s, l.adv) || tags(l)) lit.push({ x: l, i: k });
  });
  const nom = String(s.nom || '').toLowerCase();
  const cons = [];
  b.cons.forEach((c, k) => { if (nom && String(c.dem || '').toLowerCase().includes(nom)) cons.push({ x: c, i: k }); });
  return { s, ctr, lit, cons, risque: lit.reduce((t, l) => t + sjMontantLu(l.x.risque), 0) };
}

function renderV360Sel() {
  const sel = document.getElementById('v360-sel');
  if (!sel) return;
  const soc = _tbListes(window.DB).soc;
  sel.innerHTML = html`<option value="">-- Choisir --</option>${soc.map((s, i) => html`<option value="${i}">${s.nom}</option>`)}`;
  // Le choix suit la société affichée, d'où qu'elle ait été ouverte (ligne, recherche, liste).
  sel.value = _tbV360Index >= 0 && _tbV360Index < soc.length ? String(_tbV360Index) : '';
}

let _tbV360Index = -1;  // la société affichée par la vue, -1 quand aucune

function renderV360(index) {
  const zone = document.getElementById('v360-content');
  if (!zone) return;
  const v = index === '' || index == null ? null : tbVue360(window.DB, +index);
  _tbV360Index = v ? +index : -1;
  const sel = document.getElementById('v360-sel');
  if (sel && sel.value !== (v ? String(+index) : '')) sel.value = v ? String(+index) : '';
  if (!v) { zone.innerHTML = '<p class="empty">Sélectionnez une société.</p>'; return; }
  const fig = (lbl, val, c) => html`<div class="v360-fig"><div class="v360-val" style="color:${c}">${val}</div><div class="v360-lbl">${lbl}</div></div>`;
  const section = (titre, n, corps, vide) => html`<section class="v360-section"><h3>${titre} (${n})</h3>${n ? corps : html`<p class="empty">${vide}</p>`}</section>`;
  zone.innerHTML = html`<div class="v360-figs">${fig('Contrats', v.ctr.length, 'var(--info,#63b3ed)')}${fig('Litiges', v.lit.length, 'var(--danger,#fc8181)')}${
    fig('Consultations', v.cons.length, 'var(--warning,#f6ad55)')}${fig('Risque total', sjMontantTexte(v.risque), 'var(--gold,#5034dc)')}</div>${
    section('Contrats', v.ctr.length, v.ctr.map(c => html`<div class="v360-row"><span><code>${c.x.ref}</code> ${c.x.titre}</span><span>${
      c.x.stat} <button type="button" class="btn btn-sm v360-voir" data-i="${c.i}">Voir</button></span></div>`), 'Aucun contrat lié à cette société.')}${
    section('Litiges', v.lit.length, v.lit.map(l => html`<div class="v360-row"><span><code>${l.x.ref}</code> ${l.x.obj}</span><span>${
      l.x.stat} <button type="button" class="btn btn-sm v360-tl" data-i="${l.i}">Timeline</button></span></div>`), 'Aucun litige lié à cette société.')}${
    section('Consultations', v.cons.length, v.cons.map(c => html`<div class="v360-row"><span>${c.x.obj}</span><span>${c.x.stat}</span></div>`), 'Aucune consultation liée.')}`;
}

// Ouvre la vue d'une société : par son index (nombre) ou par sa référence, sinon son nom.
function loadVue360(ref) {
  goPage('vue360');
  setTimeout(() => {
    const soc = _tbListes(window.DB).soc;
    let i = typeof ref === 'number' ? (soc[ref] ? ref : -1) : soc.findIndex(s => s.ref === ref);
    if (i < 0 && typeof ref === 'string') i = soc.findIndex(s => s.nom === ref);
    if (i < 0) return;
    const sel = document.getElementById('v360-sel');
    if (sel) sel.value = String(i);
    renderV360(i);
  }, 80);
}

sjAuDemarrage(function () {
  document.addEventListener('change', ev => { if (ev.target && ev.target.id === 'v360-sel') renderV360(ev.target.value); });
  document.addEventListener('click', ev => {
    if (!ev.target.closest) return;
    const voir = ev.target.closest('#v360-content .v360-voir');
    if (voir) {
      const i = +voir.dataset.i;
      goPage('contrats');
      editCtr(i);
      return;
    }
    const tl = ev.target.closest('#v360-content .v360-tl');
    if (tl) {
      const i = +tl.dataset.i;
      goPage('litiges');
      setTimeout(() => { openTimeline(i); }, 100);
    }
  });
});
