// Page « Statistiques » : quatre anneaux, le budget juridique et le risque des litiges actifs, chaque
// carte ouvrant sa fenêtre de détail. Rien n'est écrit.
// Publie : renderStats, renderDonut, attachStats, tbAnneau, tbStats, tbPopStats.
// Attend : DB, fmPopShow, sjAuDemarrage, sjMontantLu, sjMontantTexte, sjNivLabel, sjSuivi,
// TB_COULEURS_NIVEAUX, TB_COULEURS_TYPES, TB_NIVEAUX, TB_TYPES_CONTRAT, tbCompter, tbCouper, tbOuvertL,
// tbTrierStable.
'use strict';
const { _tbListes } = sjSuivi;

const TB_COULEURS_STATUTS_CTR = ['#48bb78', '#63b3ed', '#a0aec0', '#fc8181', '#f6ad55'];
const TB_COULEURS_RESULTATS = ['#48bb78', '#fc8181', '#63b3ed', '#f6ad55'];
const TB_COULEUR_NIVEAU_JAUGE = { Critique: '#f56565', Eleve: '#fc8181', Modere: '#f6ad55' };


// Arcs d'un anneau de rayon 35 : chaque valeur non nulle, dans l'ordre, à partir de midi.
function tbAnneau(valeurs, couleurs) {
  const total = valeurs.reduce((s, v) => s + (v || 0), 0);
  const tour = 2 * Math.PI * 35;
  const arcs = [];
  let debut = 0;
  valeurs.forEach((v, i) => {
    if (!v) return;
    const longueur = v / total * tour;
    arcs.push({ i, debut, longueur, couleur: couleurs[i % couleurs.length] });
    debut += longueur;
  });
  return { total, tour, arcs };
}

function renderDonut(id, labels, values, colors) {
  const el = document.getElementById(id);
  if (!el) return;
  const a = tbAnneau(values, colors);
  if (!a.total) { el.innerHTML = '<div class="empty">Aucune donnée</div>'; return; }
  const arcs = a.arcs.map(x => html`<circle cx="45" cy="45" r="35" fill="none" stroke="${x.couleur}" stroke-width="14" stroke-dasharray="${
    x.longueur.toFixed(3)} ${(a.tour - x.longueur).toFixed(3)}" stroke-dashoffset="${(-x.debut).toFixed(3)}" transform="rotate(-90 45 45)"/>`);
  el.innerHTML = html`<div class="donut"><svg width="90" height="90" viewBox="0 0 90 90" role="img" aria-label="Total ${a.total}">${
    arcs}<text x="45" y="50" text-anchor="middle" font-size="15" font-weight="700" fill="currentColor">${a.total}</text></svg><ul class="donut-legende">${
    a.arcs.map(x => html`<li><span class="dot" style="background:${x.couleur}"></span> ${
      labels[x.i]} (${values[x.i]})</li>`)}</ul></div>`;
}

function _tbEnCoursParStatut(liste) {
  const ordre = [];
  const n = new Map();
  for (const x of liste) { const s = x.stat || ''; if (!n.has(s)) { ordre.push(s); n.set(s, 0); } n.set(s, n.get(s) + 1); }
  return { ordre, n };
}

// Tout ce que la page montre, calculé depuis une base.
function tbStats(db) {
  const b = _tbListes(db);
  const st = _tbEnCoursParStatut(b.ctr);
  const gagne = tbCompter(b.lit, l => l.stat === 'Cloture - gagne');
  const perdu = tbCompter(b.lit, l => l.stat === 'Cloture - perdu');
  const transac = tbCompter(b.lit, l => l.stat === 'Transactionnel');
  const budget = b.lit.map((l, i) => ({ l, i, v: sjMontantLu(l.honoraires) })).filter(x => x.v > 0);
  const budgetTri = tbTrierStable(budget, (x, y) => y.v - x.v);
  const budgetTotal = budget.reduce((s, x) => s + x.v, 0);
  const exposes = tbTrierStable(b.lit.map((l, i) => ({ l, i, v: sjMontantLu(l.risque) }))
    .filter(x => x.v > 0 && x.l.stat !== 'Cloture - gagne' && x.l.stat !== 'Cloture - perdu'), (x, y) => y.v - x.v);
  const risqueTotal = exposes.reduce((s, x) => s + x.v, 0);
  return {
    statuts: { labels: st.ordre, values: st.ordre.map(s => st.n.get(s)) },
    niveaux: { labels: ['Faible', 'Modéré', 'Élevé', 'Critique'], values: TB_NIVEAUX.map(v => tbCompter(b.lit, l => l.niv === v)) },
    resultats: { labels: ['Gagné', 'Perdu', 'En cours', 'Transaction'], values: [gagne, perdu, b.lit.length - gagne - perdu - transac, transac] },
    types: { labels: TB_TYPES_CONTRAT, values: TB_TYPES_CONTRAT.map(t => tbCompter(b.ctr, c => c.type === t)) },
    budget: { total: budgetTotal, lignes: budgetTri.slice(0, 5).map(x => ({ ref: x.l.ref || '', v: x.v, pc: budgetTotal ? Math.round(x.v / budgetTotal * 100) : 0 })) },
    risque: {
      total: risqueTotal, n: exposes.length, max: exposes.length ? exposes[0].l.ref || '' : '',
      jauge: exposes.slice(0, 6).map(x => {
        const pc = x.v / risqueTotal * 100;
        return { ref: x.l.ref || '', v: x.v, pc: Math.round(pc * 100) / 100, couleur: TB_COULEUR_NIVEAU_JAUGE[x.l.niv] || '#48bb78',
          texte: pc >= 8 ? (x.l.ref || '') : pc >= 4 ? '·' : '',
          titre: (x.l.ref || '') + ' — ' + sjMontantTexte(x.v) + ' (' + Math.round(pc) + ' %) · niveau ' + sjNivLabel(x.l.niv) };
      }),
      barres: exposes.slice(0, 6).map(x => ({ ref: x.l.ref || '', v: x.v, pc: Math.round(x.v / exposes[0].v * 100), couleur: TB_COULEUR_NIVEAU_JAUGE[x.l.niv] || '#48bb78' })),
    },
  };
}

// Fenêtres de détail des six cartes (numérotées dans l'ordre de la page).
function tbPopStats(n, db) {
  const b = _tbListes(db);
  const L = (l, v, c) => ({ l, v: String(v), c: c || '' });
  const objet = x => (x.ref || '') + ' — ' + tbCouper(x.obj, 18);
  switch (n) {
    case 1: {
      const st = _tbEnCoursParStatut(b.ctr);
      const lignes = tbTrierStable(st.ordre, (x, y) => st.n.get(y) - st.n.get(x))
        .map(s => L(s, st.n.get(s), s === 'En cours' ? 'c-blue' : s === 'Expiré' ? 'c-red' : ''));
      return { titre: 'Contrats par statut', lignes: lignes.concat([L('Total', b.ctr.length, 'c-gold')]), actions: [{ label: 'Voir contrats', fn: "goPage('contrats')" }] };
    }
    case 2: {
      const coul = { Critique: 'c-red', Eleve: 'c-warn', Modere: '', Faible: 'c-green' };
      const lignes = ['Critique', 'Eleve', 'Modere', 'Faible'].map(v => {
        const de = b.lit.filter(l => l.niv === v);
        return L(v + ' (' + de.length + ')', sjMontantTexte(de.reduce((s, l) => s + sjMontantLu(l.risque), 0)), de.length ? coul[v] : '');
      });
      return { titre: 'Litiges par niveau', lignes: lignes.concat([L('Risque total', sjMontantTexte(b.lit.reduce((s, l) => s + sjMontantLu(l.risque), 0)), 'c-red')]),
        actions: [{ label: 'Voir litiges', fn: "goPage('litiges')" }] };
    }
    case 3: {
      const [g, p, c, t] = tbStats(db).resultats.values;
      return { icone: 'trophee', titre: 'Résultats litiges', lignes: [L('Gagnés', g, 'c-green'), L('Perdus', p, 'c-red'), L('Transactionnels', t, 'c-warn'),
        L('En cours', c, 'c-blue'), L('Taux de succès', g + p + t ? Math.round(g / (g + p + t) * 100) + '%' : '—', 'c-gold')],
      actions: [{ label: 'Voir litiges', fn: "goPage('litiges')" }] };
    }
    case 4: {
      const comptes = new Map();
      for (const c of b.ctr) { const k = c.type || '—'; comptes.set(k, (comptes.get(k) || 0) + 1); }
      const lignes = tbTrierStable([...comptes], (x, y) => y[1] - x[1]).map(([k, v]) => L(k, v, 'c-blue'));
      return { titre: 'Contrats par type', lignes: lignes.concat([L('Total', b.ctr.length, 'c-gold')]), actions: [{ label: 'Voir contrats', fn: "goPage('contrats')" }] };
    }
    case 5: {
      const av = tbTrierStable(b.lit.filter(l => sjMontantLu(l.honoraires) > 0),
        (x, y) => sjMontantLu(y.honoraires) - sjMontantLu(x.honoraires));
      const lignes = av.slice(0, 6).map(l => L(objet(l), sjMontantTexte(sjMontantLu(l.honoraires)), 'c-gold'));
      return { icone: 'euro', titre: 'Budget juridique', lignes: (lignes.length ? lignes : [L('Aucun honoraire enregistré', '—')])
        .concat([L('Total', sjMontantTexte(av.reduce((s, l) => s + sjMontantLu(l.honoraires), 0)), 'c-gold')]),
      actions: [{ label: 'Toutes les stats', fn: "goPage('stats')" }] };
    }
    case 6: {
      const ouverts = tbTrierStable(b.lit.filter(tbOuvertL), (x, y) => sjMontantLu(y.risque) - sjMontantLu(x.risque));
      const lignes = ouverts.slice(0, 4).map(l => L(objet(l), sjMontantTexte(sjMontantLu(l.risque)), 'c-red'));
      return { icone: 'flamme', titre: 'Top risques', lignes: (lignes.length ? lignes : [L('Aucun litige actif', '—', 'c-green')])
        .concat([L('Risque total', sjMontantTexte(ouverts.reduce((s, l) => s + sjMontantLu(l.risque), 0)), 'c-red')]),
      actions: [{ label: 'Voir litiges', fn: "goPage('litiges')" }, { label: 'Stats complètes', fn: "goPage('stats')" }] };
    }
  }
  return null;
}

function renderStats() {
  const s = tbStats(window.DB);
  renderDonut('st-ctr-statut', s.statuts.labels, s.statuts.values, TB_COULEURS_STATUTS_CTR);
  renderDonut('st-lit-niv', s.niveaux.labels, s.niveaux.values, TB_COULEURS_NIVEAUX);
  renderDonut('st-lit-result', s.resultats.labels, s.resultats.values, TB_COULEURS_RESULTATS);
  renderDonut('st-ctr-type', s.types.labels, s.types.values, TB_COULEURS_TYPES);
  const el = id => document.getElementById(id);
  if (el('st-budget-total')) el('st-budget-total').textContent = sjMontantTexte(s.budget.total);
  if (el('st-budget-list')) {
    el('st-budget-list').innerHTML = s.budget.lignes.length ? html`${s.budget.lignes.map(x => html`<div class="bar-row"><span class="bar-lbl">${
      x.ref}</span><span class="bar-track"><span class="bar-fill bar-fill-or" style="width:${x.pc}%"></span></span><span class="bar-val">${
      sjMontantTexte(x.v)}</span></div>`)}` : '<div class="empty">Aucun honoraire saisi</div>';
  }
  const r = s.risque;
  if (el('st-risque-total')) el('st-risque-total').textContent = r.n ? sjMontantTexte(r.total) : '—';
  if (el('st-risque-count')) el('st-risque-count').textContent = String(r.n);
  if (el('st-risque-max-ref')) el('st-risque-max-ref').textContent = r.max || '—';
  if (el('st-risque-gauge-track')) {
    el('st-risque-gauge-track').innerHTML = html`${r.jauge.map(x => html`<span class="gauge-seg" style="width:${x.pc}%;background:${
      x.couleur}" title="${x.titre}">${x.texte}</span>`)}`;
  }
  if (el('st-risque-list')) {
    el('st-risque-list').innerHTML = r.barres.length ? html`${r.barres.map(x => html`<div class="bar-row"><span class="bar-lbl">${
      x.ref}</span><span class="bar-track"><span class="bar-fill" style="width:${x.pc}%;background:${x.couleur}"></span></span><span class="bar-val">${
      sjMontantTexte(x.v)}</span></div>`)}` : '<div class="empty">Aucun litige actif avec montant de risque saisi</div>';
  }
}

// Un clic sur une carte ouvre sa fenêtre ; posé une seule fois.
function attachStats() {
  document.querySelectorAll('#page-stats .stat-card[data-stat]').forEach(carte => {
    if (carte.dataset.tbCable) return;
    carte.dataset.tbCable = '1';
    carte.addEventListener('click', () => {
      const p = tbPopStats(+carte.dataset.stat, window.DB);
      if (p) fmPopShow(carte, html`${p.icone ? html`${sjSuivi._TB_ICONES[p.icone]} ` : ''}${p.titre}`, p.lignes, p.actions);
    });
  });
}
sjAuDemarrage(function () {
  attachStats();
});

