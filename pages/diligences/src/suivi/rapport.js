// « Rapport de situation » : une note d'une page sur le profil ouvert, en phrases puis en tableaux,
// imprimable et copiable. Lit la base, n'écrit rien.
// Publie : RX_NIVEAUX, openRapport, closeRapport, rxTexte, rxDate, rxMin, rxEuros, rxPl,
// rxUrgence, rxNiveau, rxConsOuverte, rxCalendrier, rxProchaine, rxManques, rxBref, rxContenu.
// Attend : DB, sjAuDemarrage, sjIso, sjMontantLu, sjMontantTexte, sjNivLabel, sjSuivi, tbCompter,
// tbCourant, tbDansFenetre, tbEcart, tbMorceauxHtml, tbNomAffiche, tbOuvertL, tbTrierStable, toast,
// tpsFormat, tpsTotaux.
'use strict';
const { _tbJJMMAAAA, _tbNomProfil, _tbListes } = sjSuivi;

const RX_NIVEAUX = ['Critique', 'Eleve', 'Modere', 'Faible'];
let _rxJours = 30;
const _RX_NB = '\u00a0';

const _rxCourt = new Intl.DateTimeFormat('fr-FR', { weekday: 'short', day: 'numeric', month: 'short' });
const _rxLong = new Intl.DateTimeFormat('fr-FR', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' });

// Date d'un texte « AAAA-MM-JJ » : forme courte (lun. 14 déc.) ou longue ; vide si illisible.
function rxDate(iso, long) {
  const p = typeof iso === 'string' ? iso.slice(0, 10).split('-') : [];
  if (p.length !== 3 || !p.every(x => /^\d+$/.test(x))) return '';
  const d = new Date(+p[0], +p[1] - 1, +p[2], 12);
  return (long ? _rxLong : _rxCourt).format(d);
}
function rxMin(t) { t = String(t == null ? '' : t); return t.charAt(0).toLowerCase() + t.slice(1); }
function rxEuros(v) { return sjMontantTexte(Math.round(v || 0), { decimales: 0, espace: _RX_NB }); }

function rxPl(n, un, plusieurs) { return n + _RX_NB + (n <= 1 ? un : plusieurs); }

// Marque d'urgence : { cls, texte } (cls vide : pas de point).
function rxUrgence(j) {
  const cls = j < 0 ? 'u-retard' : j <= 7 ? 'u-urgent' : j <= 30 ? 'u-bientot' : '';
  const texte = j < 0 ? 'en retard de ' + rxPl(-j, 'jour', 'jours') : j === 0 ? 'aujourd’hui' : j === 1 ? 'demain' : 'dans ' + rxPl(j, 'jour', 'jours');
  return { cls, texte };
}
function rxNiveau(n) {
  if (!n) return { cls: 'rx-gris', texte: '–' };
  const cls = { Critique: 'u-retard', Eleve: 'u-urgent', Modere: 'u-bientot' }[n] || '';
  return { cls, texte: sjNivLabel(n) };
}
function rxConsOuverte(c) { return !!c && c.stat !== 'Répondu' && c.stat !== 'Clôturé'; }

// Lignes du calendrier : { date, quoi, dossier, j }, triées par j.
function rxCalendrier(horizon, db, t) {
  db = db || window.DB; t = t || new Date();
  const b = _tbListes(db);
  const l = [];
  const ajouter = (date, quoi, dossier) => {
    const j = tbEcart(date, t);
    if (!isNaN(j)) l.push({ date, quoi, dossier, j });
  };
  for (const x of b.lit) {
    if (!tbOuvertL(x)) continue;
    const dossier = (x.ref || '') + (x.obj ? ' · ' + x.obj : '');
    if (x.aud) ajouter(x.aud, 'Audience' + (x.jur ? ' — ' + x.jur : ''), dossier);
    for (const e of Array.isArray(x.events) ? x.events : []) {
      if (!e || !e.date || !(tbEcart(e.date, t) >= 0)) continue;
      if (e.type === 'Audience' && x.aud && String(e.date).slice(0, 10) === String(x.aud).slice(0, 10)) continue;
      ajouter(e.date, (e.type || '') + (e.desc ? ' — ' + e.desc : ''), dossier);
    }
  }
  for (const c of b.ctr) {
    if (tbCourant(c) && c.fin) ajouter(c.fin, 'Fin du contrat — à renouveler ou laisser finir', (c.ref || '') + (c.titre ? ' · ' + c.titre : ''));
  }
  for (const c of b.cons) {
    if (rxConsOuverte(c) && c.date) ajouter(c.date, 'Réponse attendue' + (c.dem ? ' par ' + c.dem : ''), (c.ref || '') + (c.obj ? ' · ' + c.obj : ''));
  }
  return tbTrierStable(l.filter(x => x.j <= horizon && (x.j >= 0 || x.quoi.startsWith('Fin du contrat') || x.quoi.startsWith('Réponse'))), (a, c) => a.j - c.j);
}

// Prochaine étape d'un litige : { texte, date, j } ou null ; à égalité, l'événement avant l'audience.
function rxProchaine(l, t) {
  t = t || new Date();
  let m = null;
  for (const e of Array.isArray(l.events) ? l.events : []) {
    const j = e ? tbEcart(e.date, t) : NaN;
    if (j >= 0 && (!m || j < m.j)) m = { texte: e.type || '', date: e.date, j };
  }
  const ja = tbEcart(l.aud, t);
  if (ja >= 0 && (!m || ja < m.j)) m = { texte: 'Audience', date: l.aud, j: ja };
  return m;
}

function rxManques(l, t) {
  const m = [];
  if (!l.jur) m.push('juridiction');
  if (!l.rg && l.aud) m.push('n° RG');
  if (!sjMontantLu(l.risque)) m.push('montant en jeu');
  if (!l.avocat && (l.niv === 'Eleve' || l.niv === 'Critique')) m.push('avocat');
  if (!rxProchaine(l, t) && !(Array.isArray(l.events) && l.events.length)) m.push('étapes de la frise');
  return m;
}

function _rxMinutes(l) {
  return (Array.isArray(l.temps) ? l.temps : []).reduce((s, e) => s + (Number(e && e.min) || 0), 0);
}

// Phrases « En bref », en morceaux { t, b }.
function rxBref(horizon, db, t) {
  db = db || window.DB; t = t || new Date();
  const b = _tbListes(db);
  const cal = rxCalendrier(horizon, db, t);
  const p = [];
  const retards = cal.filter(x => x.j < 0);
  if (retards.length) {
    const L = retards.length, r = retards[0];
    p.push([{ t: rxPl(L, 'date est dépassée', 'dates sont dépassées'), b: true },
      { t: ' sans suite enregistrée : ' + rxMin(r.quoi) + ' (' + r.dossier + ')' + (L >= 2 ? ' et ' + (L - 1) + ' autre' + (L - 1 >= 2 ? 's' : '') : '') + '.' }]);
  }
  const semaine = cal.filter(x => x.j >= 0 && x.j <= 7);
  if (semaine.length) {
    const s = semaine[0];
    p.push([{ t: rxPl(semaine.length, 'échéance', 'échéances') + ' dans les 7 jours', b: true },
      { t: ', la première ' + (s.j === 0 ? 'aujourd’hui' : 'le ' + rxDate(s.date)) + ' : ' + rxMin(s.quoi) + ' (' + s.dossier + ').' }]);
  } else {
    p.push([{ t: 'Rien d’urgent dans les 7 prochains jours' + (cal.length ? ' ; ' + rxPl(cal.length, 'date', 'dates') + ' d’ici ' + horizon + ' jours.' : '.') }]);
  }
  const ouverts = b.lit.filter(tbOuvertL);
  if (ouverts.length) {
    const risque = ouverts.reduce((s, l) => s + sjMontantLu(l.risque), 0);
    const K = tbCompter(ouverts, l => l.niv === 'Critique');
    const ph = [{ t: rxPl(ouverts.length, 'litige en cours', 'litiges en cours') }];
    if (risque) ph.push({ t: ', pour ' }, { t: rxEuros(risque), b: true }, { t: ' en jeu' });
    if (K) ph.push({ t: ' ; ' + K + ' ' + (K > 1 ? 'sont classés « critique »' : 'est classé « critique »') });
    ph.push({ t: '.' });
    p.push(ph);
  }
  const courants = b.ctr.filter(tbCourant);
  if (courants.length) {
    const E = tbCompter(courants, c => tbDansFenetre(c.fin, t, 0, horizon));
    p.push(E ? [{ t: rxPl(courants.length, 'contrat actif', 'contrats actifs') + ', dont ' }, { t: String(E), b: true },
      { t: (E > 1 ? ' qui se terminent' : ' qui se termine') + ' d’ici ' + horizon + ' jours.' }]
      : [{ t: rxPl(courants.length, 'contrat actif', 'contrats actifs') + ' ; aucun ne se termine d’ici ' + horizon + ' jours.' }]);
  }
  const cons = b.cons.filter(rxConsOuverte);
  if (cons.length) {
    const datees = cons.filter(c => c.date)
      .sort((x, y) => (String(x.date) < String(y.date) ? -1 : String(x.date) > String(y.date) ? 1 : 0));
    const age = datees.length ? -tbEcart(datees[0].date, t) : NaN;
    p.push([{ t: rxPl(cons.length, 'consultation attend', 'consultations attendent') + ' une réponse' +
      (age > 0 ? ', la plus ancienne depuis ' + rxPl(age, 'jour', 'jours') : '') + '.' }]);
  }
  let min = 0;
  for (const l of b.lit) {
    for (const e of Array.isArray(l.temps) ? l.temps : []) {
      const j = e ? tbEcart(e.date, t) : NaN;
      if (j <= 0 && j >= -horizon) min += Number(e.min) || 0;
    }
  }
  if (min) p.push([{ t: tpsFormat(min) + ' de temps saisi sur les ' + horizon + ' derniers jours.' }]);
  const incomplets = ouverts.filter(l => rxManques(l, t).length);
  if (incomplets.length) p.push([{ t: rxPl(incomplets.length, 'dossier incomplet', 'dossiers incomplets') + ' : voir « À compléter » en fin de rapport.' }]);
  return p;
}

function _rxMarque(m) {
  return html`<span class="rx-u${m.cls ? ' ' + m.cls : ''}">${m.cls && m.cls !== 'rx-gris' ? html`<span class="rx-point"></span>` : ''}${m.texte}</span>`;
}

// Contenu du rapport, en fragment html`…`.
function rxContenu(horizon, db, t) {
  db = db || window.DB; t = t || new Date();
  const b = _tbListes(db);
  if (!b.lit.length && !b.ctr.length && !b.cons.length && !b.soc.length) {
    return html`<section class="rx-bloc"><h3>Rien à rapporter pour l’instant</h3><p class="rx-texte">Le rapport se remplit avec vos dossiers : ajoutez un litige, un contrat ou une consultation, puis revenez ici.</p></section>`;
  }
  const h = [];
  h.push(html`<section class="rx-bloc"><h3>En bref</h3><ul class="rx-bref">${rxBref(horizon, db, t).map(m => html`<li>${tbMorceauxHtml(m)}</li>`)}</ul><p class="rx-note" data-sans-sigles>Références : LIT-0001 désigne le litige n° 1, CTR-0001 le contrat n° 1 ; elles servent à les retrouver dans Zezevovovo.</p></section>`);
  const cal = rxCalendrier(horizon, db, t);
  h.push(html`<section class="rx-bloc"><h3>Calendrier des ${horizon} prochains jours</h3>${cal.length
    ? html`<table class="rx-table rx-calendrier"><thead><tr><th>Date</th><th>Échéance</th><th>Quoi</th><th>Dossier</th></tr></thead><tbody>${
      cal.slice(0, 25).map(x => html`<tr${x.j < 0 ? html` class="rx-retard"` : ''}><td class="rx-nowrap">${rxDate(x.date)}</td><td class="rx-nowrap">${
        _rxMarque(rxUrgence(x.j))}</td><td>${x.quoi}</td><td class="rx-gris">${x.dossier}</td></tr>`)}</tbody></table>${
      cal.length > 25 ? html`<p class="rx-note">Et ${cal.length - 25} autres dates.</p>` : ''}`
    : html`<p class="rx-texte">Aucune date dans les ${horizon} prochains jours.</p>`}</section>`);
  const ouverts = b.lit.filter(tbOuvertL);
  if (ouverts.length) {
    const rang = n => { const k = RX_NIVEAUX.indexOf(n); return k < 0 ? RX_NIVEAUX.length : k; };
    const tri = tbTrierStable(ouverts,
      (x, y) => rang(x.niv) - rang(y.niv) || sjMontantLu(y.risque) - sjMontantLu(x.risque));
    h.push(html`<section class="rx-bloc"><h3>Litiges en cours</h3><table class="rx-table"><thead><tr><th>Dossier</th><th>Niveau</th><th class="rx-num">En jeu</th><th>Prochaine étape</th></tr></thead><tbody>${
      tri.slice(0, 15).map(l => {
        const pr = rxProchaine(l, t);
        const r = sjMontantLu(l.risque);
        return html`<tr><td><strong>${l.obj || l.ref}</strong><div class="rx-sous-ligne">${(l.ref || '') + (l.adv ? ' · contre ' + l.adv : '') + (l.jur ? ' · ' + l.jur : '')}</div></td><td class="rx-nowrap">${
          _rxMarque(rxNiveau(l.niv))}</td><td class="rx-num">${r ? rxEuros(r) : html`<span class="rx-gris">–</span>`}</td><td>${
          pr ? html`${pr.texte}<div class="rx-sous-ligne">${rxDate(pr.date)} · ${_rxMarque(rxUrgence(pr.j))}</div>` : html`<span class="rx-gris">Rien de prévu</span>`}</td></tr>`;
      })}</tbody></table>${tri.length > 15 ? html`<p class="rx-note">Et ${tri.length - 15} autres litiges en cours.</p>` : ''}</section>`);
    const niveaux = RX_NIVEAUX.map(n => {
      const de = ouverts.filter(l => l.niv === n);
      return { n, k: de.length, v: de.reduce((s, l) => s + sjMontantLu(l.risque), 0) };
    }).filter(x => x.v > 0);
    if (niveaux.length) {
      const max = Math.max(...niveaux.map(x => x.v));
      h.push(html`<section class="rx-bloc"><h3>Montant en jeu par niveau</h3><div class="rx-barres" role="table" aria-label="Montant en jeu par niveau de risque">${
        niveaux.map(x => html`<div class="rx-barre" role="row" title="${rxNiveau(x.n).texte + ' : ' + rxEuros(x.v) + ' (' + rxPl(x.k, 'litige', 'litiges') + ')'}"><span role="cell">${
          _rxMarque(rxNiveau(x.n))}<span class="rx-gris"> · ${rxPl(x.k, 'litige', 'litiges')}</span></span><span role="cell" class="rx-piste"><span class="rx-rempli" style="width:${
          Math.round(x.v / max * 1000) / 10}%"></span></span><span role="cell" class="rx-num">${rxEuros(x.v)}</span></div>`)}</div></section>`);
    }
  }
  const fins = tbTrierStable(b.ctr.filter(c => tbCourant(c) && tbDansFenetre(c.fin, t, 0, horizon)),
    (x, y) => tbEcart(x.fin, t) - tbEcart(y.fin, t));
  const cons = b.cons.filter(rxConsOuverte);
  if (fins.length || cons.length) {
    h.push(html`<section class="rx-bloc rx-deux"><div><h3>Contrats qui se terminent</h3>${fins.length ? html`<ul class="rx-liste">${fins.map(c =>
      html`<li><strong>${c.titre || c.ref}</strong><div class="rx-sous-ligne">${(c.partie ? c.partie + ' · ' : '') + 'fin le ' + rxDate(c.fin)} · ${
        _rxMarque(rxUrgence(tbEcart(c.fin, t)))}</div></li>`)}</ul>` : html`<p class="rx-texte">Aucun d’ici ${horizon} jours.</p>`}</div><div><h3>Consultations sans réponse</h3>${
      cons.length ? html`<ul class="rx-liste">${cons.slice(0, 8).map(c =>
        html`<li><strong>${c.obj || c.ref}</strong><div class="rx-sous-ligne">${(c.dem ? c.dem + ' · ' : '') + (c.stat || 'En attente') +
          (c.pri && c.pri !== 'Normale' ? ' · priorité ' + String(c.pri).toLowerCase() : '') + (c.date ? ' · ' + rxDate(c.date) : '')}</div></li>`)}</ul>`
      : html`<p class="rx-texte">Aucune.</p>`}</div></section>`);
  }
  const tps = tbTrierStable(b.lit.filter(l => _rxMinutes(l) > 0 || sjMontantLu(l.honoraires) > 0),
    (x, y) => _rxMinutes(y) - _rxMinutes(x) || sjMontantLu(y.honoraires) - sjMontantLu(x.honoraires));
  if (tps.length) {
    const ht = l => (tpsTotaux(l) || {}).ht || 0;
    const totMin = tps.reduce((s, l) => s + _rxMinutes(l), 0), totHt = tps.reduce((s, l) => s + ht(l), 0);
    const totHon = tps.reduce((s, l) => s + sjMontantLu(l.honoraires), 0);
    const avecHt = totHt > 0;
    const cellule = (v, f) => (v ? f(v) : '–');
    h.push(html`<section class="rx-bloc"><h3>Temps et honoraires</h3><table class="rx-table"><thead><tr><th>Dossier</th><th class="rx-num">Temps passé</th>${
      avecHt ? html`<th class="rx-num">Valeur HT</th>` : ''}<th class="rx-num">Honoraires prévus</th></tr></thead><tbody>${
      tps.slice(0, 10).map(l => html`<tr><td>${l.obj || l.ref}<div class="rx-sous-ligne">${l.ref}</div></td><td class="rx-num">${cellule(_rxMinutes(l), tpsFormat)}</td>${
        avecHt ? html`<td class="rx-num">${cellule(ht(l), rxEuros)}</td>` : ''}<td class="rx-num">${cellule(sjMontantLu(l.honoraires), rxEuros)}</td></tr>`)}</tbody><tfoot><tr><td>Total</td><td class="rx-num">${
      cellule(totMin, tpsFormat)}</td>${avecHt ? html`<td class="rx-num">${cellule(totHt, rxEuros)}</td>` : ''}<td class="rx-num">${cellule(totHon, rxEuros)}</td></tr></tfoot></table>${
      avecHt ? '' : html`<p class="rx-note">Réglez un taux horaire (fiche du litige, onglet « Temps et honoraires ») pour voir la valeur du temps passé.</p>`}</section>`);
  }
  const incomplets = ouverts.filter(l => rxManques(l, t).length);
  if (incomplets.length) {
    h.push(html`<section class="rx-bloc"><h3>À compléter</h3><ul class="rx-liste">${incomplets.slice(0, 12).map(l => html`<li><strong>${l.obj || l.ref}</strong><div class="rx-sous-ligne">${
      (l.ref || '') + ' · manque : ' + rxManques(l, t).join(', ')}</div></li>`)}</ul></section>`);
  }
  return html`${h}`;
}

function openRapport() {
  const couche = document.getElementById('rapport-overlay');
  if (!couche) return;
  const t = new Date();
  const deja = couche.style.display !== 'none' && couche.classList.contains('open');
  const nom = tbNomAffiche(_tbNomProfil());
  const date = document.getElementById('rapport-date');
  if (date) date.textContent = (nom ? nom + ' · ' : '') + 'au ' + rxDate(sjIso(t), true) + ' · horizon : ' + _rxJours + ' jours';
  const contenu = document.getElementById('rx-contenu');
  if (contenu) contenu.innerHTML = html`${rxContenu(_rxJours, window.DB, t)}`;
  const pied = document.getElementById('rapport-footer-date');
  if (pied) pied.textContent = 'Édité le ' + _tbJJMMAAAA(sjIso(t));
  document.querySelectorAll('[data-rx-jours]').forEach(b => b.setAttribute('aria-pressed', String(+b.dataset.rxJours === _rxJours)));
  couche.style.display = 'block';
  couche.classList.add('open');
  document.body.style.overflow = 'hidden';
  if (!deja) {
    couche.scrollTop = 0;
    const titre = document.getElementById('rx-titre');
    if (titre) titre.focus({ preventScroll: true });
  }
}

function closeRapport() {
  const couche = document.getElementById('rapport-overlay');
  if (couche) { couche.style.display = 'none'; couche.classList.remove('open'); }
  document.body.style.overflow = '';
  const b = document.getElementById('btn-rapport');
  if (b) b.focus();
}

function _rxOuvert() {
  const c = document.getElementById('rapport-overlay');
  return !!c && c.style.display !== 'none' && c.classList.contains('open');
}

// Texte brut de la synthèse (« Copier la synthèse »).
function rxTexte() {
  const sans = s => String(s).replace(/\u00a0/g, ' ');
  const titre = document.getElementById('rx-titre');
  const date = document.getElementById('rapport-date');
  let t = (titre ? titre.textContent : 'Rapport de situation') + ' — ' + (date ? date.textContent : '') + '\n\n';
  document.querySelectorAll('#rx-contenu .rx-bref li').forEach(li => { t += '• ' + sans(li.textContent) + '\n'; });
  const table = document.querySelector('#rx-contenu .rx-calendrier');
  if (table) {
    t += '\nProchaines dates :\n';
    [...table.querySelectorAll('tbody tr')].slice(0, 10).forEach(tr => {
      t += '• ' + [...tr.cells].map(c => sans(c.textContent).trim()).join(' — ') + '\n';
    });
  }
  return t;
}

function _rxCopier() {
  const texte = rxTexte();
  const annoncer = () => toast('Synthèse copiée : collez-la dans un courriel ou une note', 'ok');
  const secours = () => {
    try {
      const zone = document.createElement('textarea');
      zone.value = texte;
      zone.setAttribute('readonly', '');
      zone.className = 'rx-copie-secours';
      document.body.appendChild(zone);
      zone.select();
      document.execCommand('copy');
      zone.remove();
    } catch (e) { /* copie impossible : ignorée */ }
    annoncer();
  };
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(texte).then(annoncer, secours);
  }
  else secours();
}

// Le rapport est dans la page après les scripts : les clics sont pris au niveau du document.
sjAuDemarrage(function () {
  document.addEventListener('click', ev => {
    if (!ev.target.closest) return;
    if (ev.target.closest('#btn-rapport')) { openRapport(); return; }
    const h = ev.target.closest('[data-rx-jours]');
    if (h) { _rxJours = +h.dataset.rxJours; openRapport(); return; }
    if (ev.target.closest('#rx-fermer')) { closeRapport(); return; }
    if (ev.target.closest('#rx-copier')) { _rxCopier(); return; }
    if (ev.target.closest('#rx-imprimer')) window.print();
  });
  document.addEventListener('keydown', ev => { if (ev.key === 'Escape' && _rxOuvert()) closeRapport(); });
  window.addEventListener('beforeprint', () => {
    const d = document.getElementById('print-date');
    if (d) d.textContent = new Intl.DateTimeFormat('fr-FR', { day: '2-digit', month: 'long', year: 'numeric' }).format(new Date());
    document.body.classList.toggle('rapport-ouvert', _rxOuvert());
  });
});
