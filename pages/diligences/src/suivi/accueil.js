// Accueil de Zezevovovo (page « dashboard ») : tuiles, salutation, alertes, graphiques, tableaux,
// finances, actions en attente. Tout est recalculé depuis DB à chaque rendu ; rien n'est écrit.
// Publie : renderDash, sjAccueil, barChart, renderActivityChart, attachDashStep2, tbMorceauxHtml.
// Interne : tbPopGraphique.
// Attend : attachKpiListeners, DB, fmPopShow, goPage, jxBadge, KPI_DEFS, kpiOrd, kpiVis, openTimeline,
// pfAll, rb, renderUrgences, saveKpi, sb, showDetailModal, sjAuDemarrage, sjMontantTexte, sjProfils,
// sjSuivi, TB_COULEURS_NIVEAUX, TB_COULEURS_TYPES, TB_NIVEAUX, TB_TYPES_CONTRAT, tbAccueil, tbActivite,
// tbBarres, tbCompter, tbDeplacerTuile, tbEnAttente, tbFinances, tbFinsContrat, tbLitigesActifs,
// tbNombreFr, tbOuvertL, tbTrierStable.
'use strict';
const { _tbJJMMAAAA, _tbListes } = sjSuivi;

function _tbEl(id) { return document.getElementById(id); }

// Morceaux { t, b } en fragment html`…` : texte échappé, gras en <strong>.
function tbMorceauxHtml(morceaux) {
  return html`${morceaux.map(m => (m.b ? html`<strong>${m.t}</strong>` : m.t))}`;
}

function _tbNomProfil() {
  try {
    if (sjProfils._pfActive) {
      const p = (window.pfAll() || []).find(x => x && x.id === sjProfils._pfActive);
      return p ? p.name : '';
    }
  } catch (e) { /* profil illisible : pas de nom */ }
  return '';
}

function sjAccueil() {
  const a = tbAccueil(window.DB, new Date(), _tbNomProfil());
  const salut = _tbEl('acc-salut');
  if (salut) salut.textContent = a.salut;
  const syn = _tbEl('acc-synthese');
  if (syn) syn.innerHTML = html`${tbMorceauxHtml(a.synthese)}`;
  const montrer = (id, oui) => { const el = _tbEl(id); if (el) el.hidden = !oui; };
  montrer('acc-demarrage', a.vide);
  montrer('acc-surveiller', !a.vide);
  montrer('acc-stats', !a.vide);
}

function _tbTuiles() {
  const grille = _tbEl('dash-kpis');
  if (!grille) return;
  const t = new Date();
  grille.innerHTML = '';
  for (const id of kpiOrd) {
    if (kpiVis.indexOf(id) < 0) continue;
    const k = KPI_DEFS.find(x => x.id === id);
    if (!k) continue;
    const v = k.fn(window.DB, t);
    const tuile = document.createElement('div');
    tuile.className = 'kpi ' + k.cls;
    tuile.dataset.kpi = id;
    tuile.draggable = true;
    tuile.tabIndex = 0;
    tuile.innerHTML = html`<button type="button" class="kpi-hide" title="Masquer ce widget" aria-label="Masquer ce widget">${
      sjSuivi._TB_ICONES.croix}</button><div class="kpi-lbl">${k.lbl}</div><div class="kpi-val${k.small ? ' small' : ''}">${
      k.fmt ? k.fmt(v) : String(v)}</div><div class="kpi-sub">${k.sub(window.DB, t)}</div>`;
    tuile.querySelector('.kpi-hide').addEventListener('click', ev => {
      ev.stopPropagation();
      kpiVis = kpiVis.filter(x => x !== id);
      saveKpi();
      renderDash();
    });
    tuile.addEventListener('dragstart', ev => {
      tuile.classList.add('dragging-kpi');
      try { ev.dataTransfer.setData('text/plain', id); ev.dataTransfer.effectAllowed = 'move'; } catch (e) { /* glisser sans données */ }
      _tbTuileTiree = id;
    });
    tuile.addEventListener('dragend', () => {
      tuile.classList.remove('dragging-kpi');
      grille.querySelectorAll('.drag-over-kpi').forEach(x => x.classList.remove('drag-over-kpi'));
      _tbTuileTiree = null;
    });
    tuile.addEventListener('dragover', ev => { if (_tbTuileTiree) { ev.preventDefault(); tuile.classList.add('drag-over-kpi'); } });
    tuile.addEventListener('dragleave', () => tuile.classList.remove('drag-over-kpi'));
    tuile.addEventListener('drop', ev => {
      ev.preventDefault();
      tuile.classList.remove('drag-over-kpi');
      const d = _tbTuileTiree;
      _tbTuileTiree = null;
      if (!d || d === id) return;
      kpiOrd = tbDeplacerTuile(kpiOrd, d, id);
      saveKpi();
      renderDash();
    });
    grille.appendChild(tuile);
  }
}
let _tbTuileTiree = null;

// Barres horizontales : comptes de `items` par `field` sur la liste fixe `keys`.
function barChart(id, items, field, keys, colors) {
  const el = _tbEl(id);
  if (!el) return;
  const r = tbBarres(items || [], field, keys);
  const libelle = k => (k === 'Modere' ? 'Modéré' : k === 'Eleve' ? 'Élevé' : k);
  el.innerHTML = html`${keys.map((k, i) => {
    const n = r.comptes[i];
    const pc = Math.round(n / r.max * 1000) / 10;
    return html`<div class="bar-row"><span class="bar-lbl">${libelle(k)}</span><span class="bar-track"><span class="bar-fill" style="width:${
      pc}%;background:${colors[i % colors.length]}">${n ? n : ''}</span></span><span class="bar-val">${n}</span></div>`;
  })}`;
}

const _TB_INITIALES = ['J', 'F', 'M', 'A', 'M', 'J', 'J', 'A', 'S', 'O', 'N', 'D'];

function renderActivityChart() {
  const el = _tbEl('chart-activity');
  if (!el) return;
  const a = tbActivite(window.DB, new Date());
  const haut = n => Math.round(n / a.top * 70);
  el.innerHTML = html`<div class="act-bars">${
    a.mois.map(x => html`<div class="act-mois"><div class="act-paire"><span class="act-c" title="Contrats: ${
      x.n}" style="height:${haut(x.n)}px"></span><span class="act-l" title="Litiges: ${
      x.m}" style="height:${haut(x.m)}px"></span></div><span class="act-lbl">${
      _TB_INITIALES[x.mois]}</span></div>`)}</div><div class="act-legende"><span class="act-legende-c">■ Contrats</span> <span class="act-legende-l">■ Litiges</span></div>`;
}

function _tbTableaux() {
  const t = new Date();
  const ech = _tbEl('dash-ech');
  if (ech) {
    const l = tbFinsContrat(window.DB, t);
    ech.innerHTML = l.length ? html`${l.map(x => html`<tr data-i="${x.i}"><td><strong>${x.c.titre}</strong></td><td>${
      _tbJJMMAAAA(x.c.fin)} ${jxBadge(x.c.fin)}</td><td>${sb(x.c.stat)}</td></tr>`)}`
      : '<tr><td colspan="3" class="empty">Aucune échéance dans les 30 jours</td></tr>';
  }
  const lit = _tbEl('dash-lit');
  if (lit) {
    const l = tbLitigesActifs(window.DB);
    lit.innerHTML = l.length ? html`${l.map(x => html`<tr data-i="${x.i}"><td><code>${x.l.ref}</code></td><td>${x.l.adv}</td><td>${
      rb(x.l.niv)}</td><td>${x.l.aud ? jxBadge(x.l.aud) : '–'}</td></tr>`)}`
      : '<tr><td colspan="4" class="empty">Aucun litige</td></tr>';
  }
}

function _tbFinances() {
  const el = _tbEl('dash-finance');
  if (!el) return;
  const f = tbFinances(window.DB);
  const carte = (cls, titre, valeur, sous) => html`<div class="fin-card ${cls}"><div class="fin-lbl">${titre}</div><div class="fin-val">${
    valeur}</div><div class="fin-sub">${sous}</div></div>`;
  el.innerHTML = html`${[
    carte('r', 'Exposition totale risque', sjMontantTexte(f.risque), f.nOuverts + ' litiges ouverts · Risque moyen : ' + sjMontantTexte(f.risqueMoyen)),
    carte('o', 'Honoraires engagés', sjMontantTexte(f.honoraires), f.factures + ' dossiers facturés · Ratio honoraires / risque (dossiers ouverts) : ' + tbNombreFr(f.ratio, 1) + ' %'),
    carte('b', 'Valeur contrats actifs', sjMontantTexte(f.valeur), f.nCourants + ' contrats en cours · Valeur moyenne : ' + sjMontantTexte(f.valeurMoyenne))]}`;
}

function _tbEnAttente() {
  const el = _tbEl('dash-pending-checks');
  if (!el) return;
  const l = tbEnAttente(window.DB);
  el.innerHTML = l.length ? html`${l.map(x => html`<div class="pend-line" role="button" tabindex="0" data-i="${x.i}"><span class="pend-ref">${
    x.ref}</span> <span class="pend-txt">${x.txt}</span>${x.phase ? html` <span class="pend-phase">${x.phase}</span>` : ''}</div>`)}`
    : '<div class="empty">Aucune action en attente</div>';
}

// Les titres des trois tableaux ouvrent leur registre par son entrée de menu.
function _tbCablerTitres() {
  document.querySelectorAll('#page-dashboard .tw-head').forEach(tete => {
    if (tete.dataset.tbCable) return;
    tete.dataset.tbCable = '1';
    tete.addEventListener('click', ev => {
      if (ev.target.closest('button')) return;
      const page = /contrat/i.test(tete.textContent) ? 'contrats' : 'litiges';
      const entree = document.querySelector('#nav [data-page="' + page + '"], .nav [data-page="' + page + '"]');
      if (entree) entree.click(); else goPage(page);
    });
  });
}

function renderDash() {
  _tbTuiles();
  sjAccueil();
  sjSuivi._tbAlertesDash();
  renderUrgences();
  barChart('chart-c', window.DB && window.DB.ctr, 'type', TB_TYPES_CONTRAT, TB_COULEURS_TYPES);
  barChart('chart-l', window.DB && window.DB.lit, 'niv', TB_NIVEAUX, TB_COULEURS_NIVEAUX);
  _tbTableaux();
  renderActivityChart();
  _tbFinances();
  _tbEnAttente();
  setTimeout(() => { attachKpiListeners(); }, 0);
  setTimeout(attachDashStep2, 20);
  setTimeout(_tbCablerTitres, 100);
}

// Fenêtres de détail des trois cartes graphiques (contenu pur, testé à part).
function tbPopGraphique(quoi, db, t) {
  const b = _tbListes(db || window.DB);
  t = t || new Date();
  const L = (l, v, c) => ({ l, v: String(v), c: c || '' });
  if (quoi === 'types') {
    const comptes = new Map();
    for (const c of b.ctr) { const k = c.type || '—'; comptes.set(k, (comptes.get(k) || 0) + 1); }
    const lignes = tbTrierStable([...comptes], (x, y) => y[1] - x[1]).map(([k, n]) => L(k, n, 'c-blue'));
    return { titre: 'Contrats par type', lignes: (lignes.length ? lignes : [L('Aucun contrat', '—')]).concat([L('Total', b.ctr.length, 'c-gold')]),
      actions: [{ label: 'Statistiques complètes', fn: "goPage('stats')" }] };
  }
  if (quoi === 'niveaux') {
    const couleurs = { Critique: 'c-red', Eleve: 'c-warn', Modere: '', Faible: 'c-green' };
    const lignes = ['Critique', 'Eleve', 'Modere', 'Faible'].map(n => {
      const k = tbCompter(b.lit, l => l.niv === n);
      return L(n, k, k > 0 ? couleurs[n] : '');
    });
    return { titre: 'Litiges par niveau', lignes: lignes.concat([L('Total litiges', b.lit.length, 'c-gold'), L('Actifs / En appel', tbCompter(b.lit, tbOuvertL), 'c-red')]),
      actions: [{ label: 'Voir litiges', fn: "goPage('litiges')" }, { label: 'Statistiques', fn: "goPage('stats')" }] };
  }
  const a = tbActivite(db || window.DB, t);
  const court = new Intl.DateTimeFormat('fr-FR', { month: 'short' });
  const lignes = [L('12 derniers mois', b.ctr.length + ' contrats, ' + b.lit.length + ' litiges', 'c-gold')];
  const actifs = a.mois.filter(x => x.n || x.m);
  for (const x of actifs) {
    lignes.push(L(court.format(new Date(x.annee, x.mois, 1)) + ' ' + String(x.annee % 100).padStart(2, '0'), 'Contrats: ' + x.n + ' | Litiges: ' + x.m));
  }
  if (!actifs.length) lignes.push(L('Aucune activité récente', '—'));
  return { titre: 'Activité 12 mois', lignes, actions: [{ label: 'Statistiques complètes', fn: "goPage('stats')" }] };
}

function _tbUneFois(el, type, f) {
  if (!el || el.dataset.tbCable) return;
  el.dataset.tbCable = '1';
  el.addEventListener(type, f);
}

function attachDashStep2() {
  document.querySelectorAll('#page-dashboard .chart-card[data-pop]').forEach(carte => {
    _tbUneFois(carte, 'click', () => {
      const p = tbPopGraphique(carte.dataset.pop);
      fmPopShow(carte, p.titre, p.lignes, p.actions);
    });
  });
  _tbUneFois(_tbEl('dash-alerts'), 'click', ev => {
    const ligne = ev.target.closest('.al[data-type]');
    if (ligne) sjSuivi._tbPopAlerte(ligne);
  });
  _tbUneFois(_tbEl('dash-ech'), 'click', ev => {
    if (ev.target.closest('tr[data-i]')) goPage('contrats');
  });
  _tbUneFois(_tbEl('dash-lit'), 'click', ev => {
    const tr = ev.target.closest('tr[data-i]');
    if (!tr) return;
    const i = +tr.dataset.i;
    goPage('litiges');
    setTimeout(() => { openTimeline(i); }, 100);
  });
  _tbUneFois(_tbEl('dash-pending-checks'), 'click', ev => {
    const l = ev.target.closest('[data-i]');
    if (l) showDetailModal('lit', +l.dataset.i);
  });
}

// Actions rapides, bloc repliable des statistiques et panneau des alertes (délégation : les éléments
// sont dans la page avant les scripts, mais rien ne suppose leur présence).
const _TB_ACTIONS = { soc: ['societes', 'btn-new-soc'], ctr: ['contrats', 'btn-new-ctr'], lit: ['litiges', 'btn-new-lit'],
  cons: ['consultations', 'btn-new-cons'], presc: ['prescription', ''] };

sjAuDemarrage(function () {
  document.addEventListener('click', ev => {
    const b = ev.target.closest && ev.target.closest('[data-acc]');
    if (b && _TB_ACTIONS[b.dataset.acc]) {
      const [page, bouton] = _TB_ACTIONS[b.dataset.acc];
      goPage(page);
      if (bouton) setTimeout(() => { const el = _tbEl(bouton); if (el) el.click(); }, 120);
      return;
    }
    const tete = ev.target.closest && ev.target.closest('#alerts-toggle');
    if (tete) {
      const corps = _tbEl('alerts-body');
      if (!corps) return;
      corps.hidden = !corps.hidden;
      tete.setAttribute('aria-expanded', String(!corps.hidden));
    }
    if (ev.target.closest && ev.target.closest('.nav-item, [data-page]')) setTimeout(_tbCablerTitres, 300);
  });
});

sjAuDemarrage(function () {
  const bloc = _tbEl('acc-stats');
  if (!bloc) return;
  let etat = null;
  try { etat = localStorage.getItem('sj-acc-stats'); } catch (e) { /* ouvert par défaut */ }
  bloc.open = etat !== 'replie';
  bloc.addEventListener('toggle', () => {
    try { localStorage.setItem('sj-acc-stats', bloc.open ? 'ouvert' : 'replie'); } catch (e) { /* préférence perdue */ }
  });
});

sjAuDemarrage(function () {
  window.addEventListener('load', () => setTimeout(_tbCablerTitres, 500));
});

Object.assign(sjSuivi, { _tbNomProfil });
