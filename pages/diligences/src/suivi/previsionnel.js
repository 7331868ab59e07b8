// Page « Prévisions » : fins de contrat mois par mois sur 6, 12 ou 24 mois, prochains renouvellements,
// prochaines dates des litiges, et la liste datée de toutes les échéances. Rien n'est écrit.
// Publie : fcRange, renderForecast, renderEchTL, tbPrevKpis, tbPrevMois, tbPrevRenouv, tbPrevLitiges,
// tbPrevTimeline.
// Attend : DB, showDetailModal, sjAuDemarrage, sjSuivi, tbCompter, tbCouper, tbDansFenetre, tbDenonce,
// tbEcart, tbTrierStable.
'use strict';
const { _tbJJMMAAAA, _tbListes } = sjSuivi;

let fcRange = 12;
let _tbVuePrev = 'chart';

function tbPrevKpis(db, t) {
  const b = _tbListes(db);
  const paires = new Set();
  for (const l of b.lit) {
    const dates = [l.aud].concat((Array.isArray(l.events) ? l.events : []).filter(e => e && e.type === 'Audience').map(e => e.date));
    for (const d of dates) if (tbDansFenetre(d, t, 0, 90)) paires.add((l.ref || '') + '\u0000' + String(d).slice(0, 10));
  }
  return {
    expires: tbCompter(b.ctr, c => tbEcart(c.fin, t) < 0),
    e30: tbCompter(b.ctr, c => tbDansFenetre(c.fin, t, 0, 30)),
    e90: tbCompter(b.ctr, c => tbDansFenetre(c.fin, t, 0, 90)),
    aud90: paires.size,
  };
}

// Colonnes du graphique : les `mois` mois à partir du mois courant.
function tbPrevMois(db, t, mois) {
  const b = _tbListes(db);
  const avecFin = b.ctr.some(c => !isNaN(tbEcart(c.fin, t)));
  const l = [];
  for (let k = 0; k < mois; k++) {
    const d = new Date(t.getFullYear(), t.getMonth() + k, 1);
    const cle = d.getFullYear() * 12 + d.getMonth();
    const n = tbCompter(b.ctr, c => {
      const p = typeof c.fin === 'string' ? c.fin.slice(0, 10).split('-') : [];
      return p.length === 3 && !isNaN(tbEcart(c.fin, t)) && (+p[0]) * 12 + (+p[1] - 1) === cle;
    });
    l.push({ annee: d.getFullYear(), mois: d.getMonth(), n });
  }
  const top = Math.max(1, ...l.map(x => x.n));
  for (const x of l) {
    x.hauteur = Math.max(x.n / top * 130, x.n > 0 ? 12 : 3);
    x.teinte = x.n === 0 ? 'bord' : x.n >= 0.75 * top ? 'danger' : 'accent';
  }
  return { avecFin, top, mois: l };
}

// Contrats datés, passés compris, les plus proches d'abord : les 12 premiers.
function tbPrevRenouv(db, t) {
  const l = [];
  _tbListes(db).ctr.forEach((c, i) => { const d = tbEcart(c.fin, t); if (!isNaN(d)) l.push({ c, i, d }); });
  return tbTrierStable(l, (a, b) => a.d - b.d).slice(0, 12);
}

// Audience à venir et premier événement à venir de chaque litige ; une ligne par (référence, date).
function tbPrevLitiges(db, t) {
  const l = [];
  _tbListes(db).lit.forEach((x, i) => {
    const da = tbEcart(x.aud, t);
    if (da >= 0) l.push({ l: x, i, date: x.aud, d: da, type: 'Audience' });
    let premier = null;
    for (const e of Array.isArray(x.events) ? x.events : []) {
      const d = e ? tbEcart(e.date, t) : NaN;
      if (d >= 0 && (!premier || d < premier.d)) premier = { l: x, i, date: e.date, d, type: e.type || '' };
    }
    if (premier) l.push(premier);
  });
  const vus = new Set();
  const uniques = l.filter(x => { const k = (x.l.ref || '') + '\u0000' + x.date.slice(0, 10); if (vus.has(k)) return false; vus.add(k); return true; });
  return tbTrierStable(uniques, (a, b) => a.d - b.d).slice(0, 6);
}

// Liste datée : fins de contrat, jours de dénonciation, événements à venir des litiges.
function tbPrevTimeline(db, t) {
  const b = _tbListes(db);
  const l = [];
  b.ctr.forEach((c, i) => { const d = tbEcart(c.fin, t); if (!isNaN(d)) l.push({ genre: 'ctr', i, date: c.fin, d, label: c.titre || '' }); });
  b.ctr.forEach((c, i) => {
    const den = tbDenonce(c);
    const d = tbEcart(den, t);
    if (!isNaN(d)) l.push({ genre: 'ctr', i, date: den, d, label: 'Dernier jour pour dénoncer : ' + (c.titre || '') });
  });
  b.lit.forEach((x, i) => {
    for (const e of Array.isArray(x.events) ? x.events : []) {
      const d = e ? tbEcart(e.date, t) : NaN;
      if (d >= 0) l.push({ genre: 'lit', i, date: e.date, d, label: (x.ref || '') + ' — ' + (e.type || '') });
    }
  });
  return tbTrierStable(l, (a, c) => a.d - c.d).slice(0, 30);
}

const _tbMoisCourt = new Intl.DateTimeFormat('fr-FR', { month: 'short' });
const _tbMoisLong = new Intl.DateTimeFormat('fr-FR', { month: 'long', year: 'numeric' });
const _TB_TEINTES = { bord: 'var(--border2,#3a3a44)', danger: 'var(--danger,#fc8181)', accent: 'var(--gold,#5034dc)' };

function _tbDetail(type, i) { showDetailModal(type, i); }

function renderForecast() {
  const t = new Date();
  const db = window.DB;
  const k = tbPrevKpis(db, t);
  const kpis = document.getElementById('ech-kpis');
  if (kpis) {
    const tuile = (cls, lbl, v, sub) => html`<div class="kpi ${cls}"><div class="kpi-lbl">${lbl}</div><div class="kpi-val">${v}</div><div class="kpi-sub">${sub}</div></div>`;
    kpis.innerHTML = html`${[tuile('r', 'Contrats expirés', k.expires, 'Action requise'), tuile('o', 'Échéances 30j', k.e30, 'À renouveler'),
      tuile('b', 'Échéances 90j', k.e90, 'À anticiper'), tuile('r', 'Audiences 90j', k.aud90, 'À préparer')]}`;
  }
  const m = tbPrevMois(db, t, fcRange);
  const graphe = document.getElementById('fc-chart');
  const avis = document.getElementById('fc-vide');
  if (avis) avis.hidden = m.avecFin;
  if (graphe) {
    graphe.innerHTML = !m.avecFin ? '<div class="empty">Aucun contrat avec échéance</div>' : html`${m.mois.map((x, k2) => {
      const d = new Date(x.annee, x.mois, 1);
      return html`<div class="fc-col" title="${_tbMoisLong.format(d) + ' : ' + x.n + ' échéance(s)'}"><div class="fc-n">${x.n || ''}</div><div class="fc-bar" style="height:${
        x.hauteur.toFixed(1)}px;background:${_TB_TEINTES[x.teinte]}"></div><div class="fc-mois${k2 === 0 ? ' fc-mois-courant' : ''}">${
        _tbMoisCourt.format(d)}</div><div class="fc-an">${String(x.annee % 100).padStart(2, '0')}</div></div>`;
    })}`;
  }
  const renouv = document.getElementById('fc-tbody');
  if (renouv) {
    const l = tbPrevRenouv(db, t);
    const teinte = d => (d < 90 ? 'var(--danger,#fc8181)' : d < 180 ? 'var(--warning,#f6ad55)' : 'var(--success,#48bb78)');
    renouv.innerHTML = !m.avecFin || !l.length ? '<tr><td colspan="3" class="empty">Aucun contrat</td></tr>' : html`${l.map(x => html`<tr data-i="${x.i}"><td><strong>${
      x.c.titre}</strong></td><td>${_tbJJMMAAAA(x.c.fin)}</td><td style="color:${teinte(x.d)}">${x.d > 0 ? x.d + ' j' : 'Expiré'}</td></tr>`)}`;
  }
  const lit = document.getElementById('fc-lit-tbody');
  if (lit) {
    const l = tbPrevLitiges(db, t);
    lit.innerHTML = l.length ? html`${l.map(x => html`<tr data-i="${x.i}"><td><code>${x.l.ref}</code> ${tbCouper(x.l.obj, 30)}</td><td>${
      _tbJJMMAAAA(x.date)} (J-${x.d})</td><td>${x.type}</td></tr>`)}` : '<tr><td colspan="3" class="empty">Aucune date future</td></tr>';
  }
  if (_tbVuePrev === 'timeline') renderEchTL();
}

function renderEchTL() {
  const el = document.getElementById('fc-timeline-view');
  if (!el) return;
  const l = tbPrevTimeline(window.DB, new Date());
  el.innerHTML = l.length ? html`${l.map(x => {
    const txt = x.d > 0 ? 'dans ' + x.d + '\u00a0j' : x.d === 0 ? 'Aujourd\'hui' : 'Expiré';
    const c = x.d < 0 ? 'var(--danger,#fc8181)' : x.d < 30 ? 'var(--warning,#f6ad55)' : 'var(--success,#48bb78)';
    return html`<div class="fc-tl-item" role="button" tabindex="0" data-genre="${x.genre}" data-i="${x.i}"><div><div class="fc-tl-lbl">${
      x.label}</div><div class="fc-tl-date">${_tbJJMMAAAA(x.date)}</div></div><span style="color:${c}">${txt}</span></div>`;
  })}` : '<div class="empty">Aucune échéance</div>';
}

function _tbVuePrevision(vue) {
  _tbVuePrev = vue === 'timeline' ? 'timeline' : 'chart';
  const carte = document.getElementById('fc-chart-card');
  const tl = document.getElementById('fc-timeline-view');
  if (carte) carte.hidden = _tbVuePrev === 'timeline';
  if (tl) tl.hidden = _tbVuePrev !== 'timeline';
  document.querySelectorAll('#page-previsionnel [data-fv]').forEach(b => {
    b.classList.toggle('active', b.dataset.fv === _tbVuePrev);
    b.setAttribute('aria-pressed', String(b.dataset.fv === _tbVuePrev));
  });
  if (_tbVuePrev === 'timeline') renderEchTL();
}

sjAuDemarrage(function () {
  document.addEventListener('click', ev => {
    if (!ev.target.closest) return;
    const h = ev.target.closest('.fcr-btn[data-r]');
    if (h) {
      fcRange = +h.dataset.r;
      document.querySelectorAll('.fcr-btn[data-r]').forEach(b => { b.classList.toggle('active', b === h); b.setAttribute('aria-pressed', String(b === h)); });
      renderForecast();
      return;
    }
    const v = ev.target.closest('#page-previsionnel [data-fv]');
    if (v) { _tbVuePrevision(v.dataset.fv); return; }
    const r = ev.target.closest('#fc-tbody tr[data-i]');
    if (r) { _tbDetail('ctr', +r.dataset.i); return; }
    const l = ev.target.closest('#fc-lit-tbody tr[data-i]');
    if (l) { _tbDetail('lit', +l.dataset.i); return; }
    const it = ev.target.closest('#fc-timeline-view .fc-tl-item');
    if (it) _tbDetail(it.dataset.genre, +it.dataset.i);
  });
});
