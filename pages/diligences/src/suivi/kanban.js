// Page « Litiges par étape » (Kanban) : une colonne par statut ; glisser une carte ou choisir son
// étape change le statut du litige (seule écriture de ces pages, suivie de persist).
// Publie : KANBAN_COLS, kanbanFilter, renderKanban, attachKanbanColHeaders, tbKanban, tbKanbanChanger,
// tbPopColonne, TB_KANBAN_PAS.
// Interne : _tbChangerStatut.
// Attend : DB, fmPopShow, openTimeline, persist, showDetailModal, sjApresTheme, sjAuDemarrage, sjC,
// sjMontantLu, sjMontantTexte, sjNivLabel, sjSuivi, tbCompter, tbCouper, tbDansFenetre, tbEcart, tbOuvertL,
// toast.
'use strict';
const { _tbListes } = sjSuivi;

const KANBAN_COLS = [
  { stat: 'Actif', label: 'Actif', color: '#fc8181' },
  { stat: 'En appel', label: 'En appel', color: '#f6ad55' },
  { stat: 'Transactionnel', label: 'Transaction', color: '#63b3ed' },
  { stat: 'Cloture - gagne', label: 'Gagné', color: '#48bb78' },
  { stat: 'Cloture - perdu', label: 'Perdu', color: '#a0aec0' },
];
let kanbanFilter = 'all';
const TB_COULEUR_NIVEAU_CARTE = { Critique: '#fc8181', Eleve: '#f6ad55', Modere: '#63b3ed', Faible: '#48bb78' };


// Colonnes et chiffres du tableau pour un filtre donné.
function tbKanban(db, filtre, aujourdhui) {
  const lit = _tbListes(db).lit;
  const montre = l => filtre === 'open' ? tbOuvertL(l) : filtre === 'crit' ? l.niv === 'Critique' : true;
  const ouverts = lit.filter(tbOuvertL);
  return {
    chiffres: {
      total: lit.length, ouverts: ouverts.length, critiques: tbCompter(ouverts, l => l.niv === 'Critique'),
      audiences: tbCompter(lit, l => tbDansFenetre(l.aud, aujourdhui, 0, 30)),
      exposition: ouverts.reduce((s, l) => s + sjMontantLu(l.risque), 0),
    },
    colonnes: KANBAN_COLS.map(c => ({
      col: c, cartes: lit.map((l, i) => ({ l, i })).filter(x => x.l.stat === c.stat && montre(x.l)),
    })),
  };
}

// Nouveau statut pour le litige de référence `ref` : vrai quand quelque chose a changé.
function tbKanbanChanger(db, ref, stat) {
  const l = _tbListes(db).lit.find(x => x.ref === ref);
  if (!l || l.stat === stat) return false;
  l.stat = stat;
  return true;
}

function tbPopColonne(db, stat) {
  const de = _tbListes(db).lit.filter(l => l.stat === stat);
  const r = de.reduce((s, l) => s + sjMontantLu(l.risque), 0);
  const crit = tbCompter(de, l => l.niv === 'Critique');
  const lignes = [{ l: 'Nb litiges', v: String(de.length), c: 'c-blue' }, { l: 'Risque total', v: sjMontantTexte(r), c: r > 0 ? 'c-red' : 'c-green' },
    { l: 'Niveau critique', v: String(crit), c: crit > 0 ? 'c-red' : 'c-green' }];
  if (de.length) {
    const max = de.reduce((m, l) => (sjMontantLu(l.risque) > sjMontantLu(m.risque) ? l : m), de[0]);
    lignes.push({ l: 'Risque max', v: tbCouper(max.obj, 24), c: 'c-warn' });
  }
  return { icone: 'graphique', titre: stat, lignes, actions: [{ label: 'Voir tous les litiges', fn: "goPage('litiges')" }] };
}

function _tbChangerStatut(ref, stat) {
  if (!tbKanbanChanger(window.DB, ref, stat)) return;
  persist();
  renderKanban();
  const col = KANBAN_COLS.find(c => c.stat === stat);
  toast('Statut mis à jour : ' + (col ? col.label : stat), 'ok');
}

function _tbCarteKanban(x) {
  const l = x.l;
  const ref = l.ref || '';
  const morceaux = [html`<div class="kanban-card" draggable="true" data-ref="${ref}" data-i="${x.i}"><button type="button" class="kanban-open" aria-label="Ouvrir le litige ${
    ref}"><code>${ref}</code> <span class="kanban-obj">${l.obj || 'Sans objet'}</span></button>`];
  if (l.adv) morceaux.push(html`<div class="kanban-adv">${l.adv}</div>`);
  const couleurNiv = TB_COULEUR_NIVEAU_CARTE[l.niv] || '#a0aec0';
  if (l.risque || l.niv) {
    morceaux.push(html`<div class="kanban-foot">${l.risque ? html`<span class="kanban-risque">${sjMontantTexte(sjMontantLu(l.risque))}</span>` : ''}${
      l.niv ? html`<span class="kanban-niv" style="background:${couleurNiv}22;color:${sjC(couleurNiv)}">${sjNivLabel(l.niv)}</span>` : ''}</div>`);
  }
  if (l.aud) {
    const d = tbEcart(l.aud, new Date());
    const texte = d < 0 ? 'Audience passée' : d === 0 ? 'Audience aujourd\'hui' : 'Audience J-' + d;
    const cls = d < 0 ? 'late' : d <= 7 ? 'urgent' : d <= 30 ? 'soon' : '';
    morceaux.push(html`<div class="kanban-aud ${cls}">${texte}</div>`);
  }
  morceaux.push(html`<label class="sr-only" for="kbn-sel-${x.i}">Changer le statut de ${ref}</label><select class="kanban-move" id="kbn-sel-${
    x.i}">${KANBAN_COLS.map(c => html`<option value="${c.stat}"${c.stat === l.stat ? html` selected` : ''}>${c.label}</option>`)}</select></div>`);
  return html`${morceaux}`;
}

let _tbRefTiree = null;

// Cartes dessinées par colonne avant « Afficher … de plus » : deux mille cartes, chacune avec sa liste
// de statuts et ses écouteurs, gelaient la page ; le compte de chaque colonne reste le total.
const TB_KANBAN_PAS = 30;
let _tbKanbanMax = {}, _tbKanbanFiltre = null;

function renderKanban() {
  const k = tbKanban(window.DB, kanbanFilter, new Date());
  if (_tbKanbanFiltre !== kanbanFilter) { _tbKanbanFiltre = kanbanFilter; _tbKanbanMax = {}; }
  const stats = document.getElementById('kanban-stats');
  if (stats) {
    const ch = k.chiffres;
    const fig = (lbl, v, c) => html`<div class="kanban-fig"><div class="kanban-fig-val"${c ? html` style="color:${sjC(c)}"` : ''}>${
      v}</div><div class="kanban-fig-lbl">${lbl}</div></div>`;
    stats.innerHTML = html`${[fig('Total litiges', ch.total), fig('En cours', ch.ouverts, '#fc8181'), fig('Critiques', ch.critiques, '#f687b3'),
      fig('Audiences 30j', ch.audiences, '#f6ad55'), fig('Exposition (ouverts)', sjMontantTexte(ch.exposition))]}`;
  }
  const tableau = document.getElementById('kanban-board');
  if (!tableau) return;
  tableau.innerHTML = html`${k.colonnes.map(c => html`<div class="kanban-col" data-stat="${c.col.stat}"><div class="kanban-col-head" role="button" tabindex="0"><span class="kanban-dot" style="background:${
    sjC(c.col.color)}"></span> ${c.col.label} <span class="kanban-count">${c.cartes.length}</span></div><div class="kanban-col-body">${
    _tbCartesColonne(c)}</div></div>`)}`;
}

function _tbCartesColonne(c) {
  const max = _tbKanbanMax[c.col.stat] || TB_KANBAN_PAS;
  const reste = c.cartes.length - max;
  return html`${c.cartes.slice(0, max).map(_tbCarteKanban)}${reste > 0
    ? html`<button type="button" class="btn btn-sm btn-o kanban-plus" data-kanban-plus="${c.col.stat}">Afficher ${Math.min(reste, TB_KANBAN_PAS)} de plus (${reste} restantes)</button>`
    : ''}`;
}

// Les écouteurs du tableau, posés une fois sur lui et non sur chaque carte à chaque dessin : en-têtes
// de colonne, suite des colonnes, ouverture d'une carte, liste des étapes, glisser-déposer.
function attachKanbanColHeaders() {
  const tableau = document.getElementById('kanban-board');
  if (!tableau || tableau.dataset.tbCable) return;
  tableau.dataset.tbCable = '1';
  const carteDe = ev => (ev.target && ev.target.closest ? ev.target.closest('.kanban-card') : null);
  const choixDe = ev => (ev.target && ev.target.closest ? ev.target.closest('.kanban-move') : null);
  // La liste des étapes garde ses gestes pour elle : ni la carte ni la page ne les voient.
  ['mousedown', 'pointerdown', 'keydown', 'touchstart'].forEach(t => tableau.addEventListener(t, ev => { if (choixDe(ev)) ev.stopPropagation(); }));
  tableau.addEventListener('change', ev => {
    const choix = choixDe(ev), carte = carteDe(ev);
    if (choix && carte) _tbChangerStatut(carte.dataset.ref, choix.value);
  });
  tableau.addEventListener('dragstart', ev => {
    const carte = carteDe(ev);
    if (!carte) return;
    _tbRefTiree = carte.dataset.ref;
    carte.classList.add('dragging');
    try { ev.dataTransfer.setData('text/plain', carte.dataset.ref); ev.dataTransfer.effectAllowed = 'move'; } catch (e) { /* sans données */ }
  });
  tableau.addEventListener('dragend', ev => {
    _tbRefTiree = null;
    const carte = carteDe(ev);
    if (carte) carte.classList.remove('dragging');
    tableau.querySelectorAll('.drag-over').forEach(x => x.classList.remove('drag-over'));
  });
  const corpsDe = ev => (ev.target && ev.target.closest ? ev.target.closest('.kanban-col-body') : null);
  tableau.addEventListener('dragover', ev => { const corps = corpsDe(ev); if (corps && _tbRefTiree) { ev.preventDefault(); corps.classList.add('drag-over'); } });
  tableau.addEventListener('dragleave', ev => { const corps = corpsDe(ev); if (corps) corps.classList.remove('drag-over'); });
  tableau.addEventListener('drop', ev => {
    const corps = corpsDe(ev);
    if (!corps) return;
    ev.preventDefault();
    corps.classList.remove('drag-over');
    const ref = _tbRefTiree;
    _tbRefTiree = null;
    if (ref != null) _tbChangerStatut(ref, corps.parentElement.dataset.stat);
  });
  tableau.addEventListener('click', ev => {
    if (choixDe(ev)) { ev.stopPropagation(); return; }
    const carte = carteDe(ev);
    if (carte) {
      if (ev.target.closest('.kanban-open')) {
        ev.stopPropagation();
        openTimeline(+carte.dataset.i);
      } else {
        showDetailModal('lit', +carte.dataset.i);
      }
      return;
    }
    const plus = ev.target.closest('[data-kanban-plus]');
    if (plus) {
      const stat = plus.getAttribute('data-kanban-plus');
      _tbKanbanMax[stat] = (_tbKanbanMax[stat] || TB_KANBAN_PAS) + TB_KANBAN_PAS;
      renderKanban();
      const suite = tableau.querySelector('.kanban-col[data-stat="' + CSS.escape(stat) + '"] .kanban-plus');
      if (suite) suite.focus({ preventScroll: true });
      return;
    }
    const tete = ev.target.closest('.kanban-col-head');
    if (!tete) return;
    const p = tbPopColonne(window.DB, tete.parentElement.dataset.stat);
    fmPopShow(tete, html`${sjSuivi._TB_ICONES[p.icone]} ${p.titre}`, p.lignes, p.actions);
  });
}
sjAuDemarrage(function () {
  attachKanbanColHeaders();

  document.addEventListener('click', ev => {
    const b = ev.target.closest && ev.target.closest('#kbn-btn-all, #kbn-btn-open, #kbn-btn-crit');
    if (!b) return;
    kanbanFilter = { 'kbn-btn-all': 'all', 'kbn-btn-open': 'open', 'kbn-btn-crit': 'crit' }[b.id];
    document.querySelectorAll('#kbn-btn-all, #kbn-btn-open, #kbn-btn-crit').forEach(x => {
      x.classList.toggle('active', x === b);
      x.setAttribute('aria-pressed', String(x === b));
    });
    renderKanban();
  });
});

// Les teintes des colonnes suivent le thème : le tableau se redessine quand il change.
sjApresTheme(function () {
  const page = document.getElementById('page-kanban');
  if (page && page.classList.contains('active')) renderKanban();
});
