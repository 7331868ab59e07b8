// « Graphe des relations » : sociétés, contrats et litiges en réseau, placés par une petite simulation
// de forces sans hasard (même base, même taille : même dessin), avec zoom, déplacement, recherche,
// filtre de type et fenêtre de détail au double clic. Rien n'est écrit.
// Publie : gNodes, gEdges, renderGraph, buildGraph, tbGrapheConstruire.
// Interne : _tbGraphePlacer, _tbGrapheAvancer, _tbGrapheEtiquettes, _tbLettre.
// Attend à l'appel : DB, esc, showDetailModal.
'use strict';
const { _tbListes } = sjSuivi;

let gNodes = [];
let gEdges = [];
const _tbVueGraphe = { zoom: 1, px: 0, py: 0, tire: null, dx: 0, dy: 0, pan: null, W: 800, H: 500 };

// rang : ordre de pose des étiquettes (les sociétés d'abord).
const TB_GRAPHE_TYPES = {
  soc: { r: 22, couleur: '#63b3ed', halo: 'rgba(99,179,237,.12)', lettre: 'B', taille: 12, rang: 1 },
  ctr: { r: 11, couleur: '#c9a84c', halo: 'rgba(80,52,220,.12)', lettre: 'C', taille: 9, rang: 2 },
  lit: { r: 13, couleur: '#fc8181', halo: 'rgba(252,129,129,.12)', lettre: 'L', taille: 9, rang: 3 },
};

// La lettre du type, tracée et non écrite : le moteur du programme de bureau repeint chaque texte SVG
// à chaque image, et des milliers de lettres y coûtaient plus que tout le reste du dessin. Tracés
// d'une lettre de 8 unités de haut centrée sur (0, 0), mis à l'échelle de la taille du type.
const TB_GRAPHE_LETTRES = {
  B: [['M', -2.6, -4], ['v', 8], ['h', 2.9], ['a', 2, 2, 0, 0, 0, 0, -4], ['h', -2.9], ['M', -2.6, -4], ['h', 2.5], ['a', 2, 2, 0, 0, 1, 0, 4]],
  C: [['M', 2.7, -2.9], ['A', 3.4, 4, 0, 1, 0, 2.7, 2.9]],
  L: [['M', -2.2, -4], ['v', 8], ['h', 4.6]],
};
function _tbLettre(type, x, y) {
  const t = TB_GRAPHE_TYPES[type], k = t.taille * 0.72 / 8;
  const arrondi = (v) => Math.round(v * 100) / 100;
  return TB_GRAPHE_LETTRES[t.lettre].map(([c, ...v]) => {
    if (c === 'M' || c === 'A') { const n = v.length; v[n - 2] = arrondi(x + v[n - 2] * k); v[n - 1] = arrondi(y + v[n - 1] * k); }
    if (c === 'a' || c === 'A') { v[0] = arrondi(v[0] * k); v[1] = arrondi(v[1] * k); }
    if (c === 'a') { v[5] = arrondi(v[5] * k); v[6] = arrondi(v[6] * k); }
    if (c === 'v' || c === 'h') v[0] = arrondi(v[0] * k);
    return c + v.join(' ');
  }).join('');
}

// Étiquettes : 12 px à l'écran quel que soit le zoom (zoomer écarte les nœuds, et fait place à
// d'autres noms), posées sous le cercle.
const TB_GRAPHE_POLICE = 12;
const TB_GRAPHE_ETIQUETTES = 200;
function _tbLargeurEtiquette(n) { return n.label.length * TB_GRAPHE_POLICE * 0.6 + 4; }

// Les nœuds dont le nom est écrit, pour une vue { zoom, px, py, W, H } : ceux dont l'étiquette tombe
// dans la vue, pris par rang (rang(n) ; négatif : jamais), puis dans l'ordre des nœuds, tant que
// l'étiquette ne chevauche pas une autre déjà posée ; au plus `max`. Un nom illisible sous d'autres
// n'apprend rien, et chaque texte coûte à chaque image.
function _tbGrapheEtiquettes(noeuds, vue, rang, max = TB_GRAPHE_ETIQUETTES) {
  const { zoom, px, py, W, H } = vue, h = TB_GRAPHE_POLICE + 4, C = 64;
  const candidats = [];
  noeuds.forEach((n, i) => {
    const k = rang ? rang(n) : TB_GRAPHE_TYPES[n.type].rang;
    if (k < 0 || !n.label) return;
    const l = _tbLargeurEtiquette(n), x = px + n.x * zoom - l / 2, y = py + (n.y + n.r) * zoom + 2;
    if (x + l < 0 || x > W || y + h < 0 || y > H) return;
    candidats.push({ n, k, i, x, y, l });
  });
  candidats.sort((a, b) => a.k - b.k || a.i - b.i);
  const cases = new Map(), poses = [];
  for (const c of candidats) {
    if (poses.length >= max) break;
    const x0 = Math.floor(c.x / C), x1 = Math.floor((c.x + c.l) / C), y0 = Math.floor(c.y / C), y1 = Math.floor((c.y + h) / C);
    let libre = true;
    for (let cx = x0; cx <= x1 && libre; cx++) {
      for (let cy = y0; cy <= y1 && libre; cy++) {
        for (const o of cases.get(cx + ',' + cy) || []) if (o.x < c.x + c.l && c.x < o.x + o.l && o.y < c.y + h && c.y < o.y + h) { libre = false; break; }
      }
    }
    if (!libre) continue;
    for (let cx = x0; cx <= x1; cx++) for (let cy = y0; cy <= y1; cy++) { const k = cx + ',' + cy; if (!cases.has(k)) cases.set(k, []); cases.get(k).push(c); }
    poses.push(c.n);
  }
  return poses;
}

// Nœuds, liens et position de départ pour une zone de W × H ; le placement se fait ensuite par tours
// (_tbGrapheAvancer), d'un coup ou par tranches.
function _tbGraphePlacer(db, W, H) {
  const b = _tbListes(db);
  const cx = W / 2, cy = H / 2, M = Math.min(W, H);
  const noeuds = [], liens = [];
  const N = b.soc.length || 1;
  b.soc.forEach((s, i) => {
    const a = i / N * 2 * Math.PI - Math.PI / 2;
    noeuds.push({ id: 's' + i, type: 'soc', label: tbCouper(s.nom, 20), fullLabel: s.nom || '', x: cx + Math.cos(a) * 0.3 * M, y: cy + Math.sin(a) * 0.3 * M, r: 22, idx: i, data: s });
  });
  // Première société par nom ou référence (contrats), par nom (litiges) ; rangs tenus dans des tables.
  const parNom = new Map(), parNomOuRef = new Map();
  b.soc.forEach((s, i) => {
    if (!parNom.has(s.nom)) parNom.set(s.nom, i);
    for (const v of [s.nom, s.ref]) if (v && !parNomOuRef.has(v)) parNomOuRef.set(v, i);
  });
  const premier = (table, v) => (v && table.has(v) ? table.get(v) : -1);
  const compter = (liste, cle) => { const t = new Map(); for (const x of liste) t.set(x[cle], (t.get(x[cle]) || 0) + 1); return t; };
  const totalCtr = compter(b.ctr, 'soc'), vusCtr = new Map();
  b.ctr.forEach((c, i) => {
    const p = premier(parNomOuRef, c.soc);
    const n = totalCtr.get(c.soc) || 1, k = vusCtr.get(c.soc) || 0;
    vusCtr.set(c.soc, k + 1);
    const a = k / n * 2 * Math.PI + 0.5 * (p >= 0 ? p : i);
    let x, y;
    if (p >= 0) { const q = noeuds[p]; x = q.x + Math.cos(a) * 65; y = q.y + Math.sin(a) * 65 * 0.8; }
    else { x = cx + Math.cos(a) * 120 + Math.cos(a) * 0.15 * M; y = cy + Math.sin(a) * 120 + Math.sin(a) * 0.15 * M * 0.8; }
    noeuds.push({ id: 'c' + i, type: 'ctr', label: tbCouper(c.ref, 12), fullLabel: (c.titre || '') + ' (' + (c.ref || '') + ')', x, y, r: 11, idx: i, data: c });
    if (p >= 0) liens.push({ from: 's' + p, to: 'c' + i });
  });
  const litParCtr = new Map();
  b.lit.forEach((l, j) => { if (l.ctr) { if (!litParCtr.has(l.ctr)) litParCtr.set(l.ctr, []); litParCtr.get(l.ctr).push(j); } });
  b.ctr.forEach((c, i) => {
    if (c.ref && litParCtr.has(c.ref)) for (const j of litParCtr.get(c.ref)) liens.push({ from: 'c' + i, to: 'l' + j });
  });
  const totalLit = compter(b.lit, 'adv'), vusLit = new Map();
  b.lit.forEach((l, i) => {
    const p = l.adv ? premier(parNom, l.adv) : -1;
    const n = totalLit.get(l.adv) || 1, k = vusLit.get(l.adv) || 0;
    vusLit.set(l.adv, k + 1);
    const a = k / n * 2 * Math.PI + Math.PI + 0.3 * (p >= 0 ? p : i);
    let x, y;
    if (p >= 0) { const q = noeuds[p]; x = q.x + Math.cos(a) * 90; y = q.y + Math.sin(a) * 90 * 0.7; }
    else { x = cx + Math.cos(a) * 180 + Math.cos(a) * 0.2 * M; y = cy + Math.sin(a) * 180 + Math.sin(a) * 0.2 * M * 0.7; }
    noeuds.push({ id: 'l' + i, type: 'lit', label: l.ref || '', fullLabel: (l.obj || '') + ' (' + (l.ref || '') + ')', x, y, r: 13, idx: i, data: l });
    if (p >= 0) liens.push({ from: 's' + p, to: 'l' + i });
  });
  // Le calcul tourne sur des tableaux de nombres : des milliers de nœuds restent l'affaire de
  // quelques millisecondes par tour.
  const n = noeuds.length, rang = new Map(noeuds.map((x, k) => [x.id, k]));
  const X = new Float64Array(n), Y = new Float64Array(n), R = new Float64Array(n);
  noeuds.forEach((x, k) => { X[k] = x.x; Y[k] = x.y; R[k] = x.r; });
  const A = new Int32Array(liens.length), B = new Int32Array(liens.length), L = new Float64Array(liens.length);
  liens.forEach((e, k) => {
    A[k] = rang.get(e.from); B[k] = rang.get(e.to);
    L[k] = noeuds[A[k]].type === 'soc' || noeuds[B[k]].type === 'soc' ? 100 : 70;
  });
  return { noeuds, liens, X, Y, R, A, B, L, W, H, fait: 0, ligne: 0 };
}

// Grille de la répulsion. Deux nœuds ne se repoussent qu'à moins de (ri + rj)·3 : chaque nœud ne
// regarde que les cases voisines, une grille par rayon (la portée dépend des deux rayons). Les cases
// sont refaites au début de chaque tour ; dans un tour, chaque paire est vue une fois (i < j), les
// cases dans leur ordre, et les positions changent sur place comme avant. Toutes les paires d'un
// portefeuille de 2 000 litiges prendraient des secondes.
const TB_GRAPHE_CASE = 40;

function _tbGrilleNeuve(e) {
  const { R, W, H } = e, n = R.length;
  const cols = Math.max(1, Math.ceil(W / TB_GRAPHE_CASE)), rangs = Math.max(1, Math.ceil(H / TB_GRAPHE_CASE));
  const rayons = [...new Set(R)].sort((a, b) => a - b);
  const classe = new Int32Array(n);
  for (let k = 0; k < n; k++) classe[k] = rayons.indexOf(R[k]);
  const cases = rayons.length * cols * rangs;
  return { cols, rangs, rayons, classe, debut: new Int32Array(cases + 1), pose: new Int32Array(cases),
    items: new Int32Array(n), caseDe: new Int32Array(n) };
}

// Range chaque nœud dans sa case (tri par comptage) ; les nœuds sortis de la zone vont au bord.
function _tbGrilleRemplir(G, X, Y) {
  const { cols, rangs, debut, pose, items, caseDe, classe } = G, C = TB_GRAPHE_CASE, n = X.length;
  debut.fill(0);
  for (let k = 0; k < n; k++) {
    const cx = Math.min(cols - 1, Math.max(0, Math.floor(X[k] / C))), cy = Math.min(rangs - 1, Math.max(0, Math.floor(Y[k] / C)));
    caseDe[k] = (classe[k] * rangs + cy) * cols + cx;
    debut[caseDe[k] + 1]++;
  }
  for (let c = 0; c < pose.length; c++) { debut[c + 1] += debut[c]; pose[c] = debut[c]; }
  for (let k = 0; k < n; k++) items[pose[caseDe[k]]++] = k;
}

// Les tours du placement : répulsion des paires proches (i < j), attraction le long des liens, bords ;
// les positions changent sur place. Avance jusqu'à `tours` tours faits, ou jusqu'à l'instant `fin`
// (performance.now()) : un tour peut s'arrêter entre deux nœuds i et reprendre au même point, pour
// que chaque tranche reste courte même sur une machine lente ; le résultat ne dépend pas des coupures.
function _tbGrapheAvancer(e, tours, fin) {
  const { X, Y, R, A, B, L, W, H } = e, n = X.length;
  if (!e.grille) e.grille = _tbGrilleNeuve(e);
  const G = e.grille, { cols, rangs, rayons, debut, items } = G, C = TB_GRAPHE_CASE;
  while (e.fait < tours) {
    if (e.ligne === 0) _tbGrilleRemplir(G, X, Y);
    for (let i = e.ligne; i < n; i++) {
      if (fin !== undefined && (i & 15) === 0 && i > e.ligne && performance.now() > fin) { e.ligne = i; return false; }
      const ri = R[i];
      for (let c = 0; c < rayons.length; c++) {
        const p = (ri + rayons[c]) * 3;
        const x0 = Math.min(cols - 1, Math.max(0, Math.floor((X[i] - p) / C))), x1 = Math.min(cols - 1, Math.max(0, Math.floor((X[i] + p) / C)));
        const y0 = Math.min(rangs - 1, Math.max(0, Math.floor((Y[i] - p) / C))), y1 = Math.min(rangs - 1, Math.max(0, Math.floor((Y[i] + p) / C)));
        for (let cy = y0; cy <= y1; cy++) {
          const rang = (c * rangs + cy) * cols;
          for (let q = debut[rang + x0], bout = debut[rang + x1 + 1]; q < bout; q++) {
            const j = items[q];
            if (j <= i) continue;
            const dx = X[j] - X[i], dy = Y[j] - Y[i], m = (ri + R[j]) * 3, d2 = dx * dx + dy * dy;
            if (d2 < m * m) {
              const d = Math.sqrt(d2) || 1, f = (m - d) * 0.05;
              const ux = d2 ? dx / d : 0, uy = d2 ? dy / d : 0;
              X[j] += ux * f; Y[j] += uy * f; X[i] -= ux * f; Y[i] -= uy * f;
            }
          }
        }
      }
    }
    for (let k = 0; k < A.length; k++) {
      const a = A[k], c = B[k], dx = X[c] - X[a], dy = Y[c] - Y[a], d = Math.sqrt(dx * dx + dy * dy);
      if (d > L[k]) {
        const f = (d - L[k]) * 0.003, ux = dx / d, uy = dy / d;
        X[a] += ux * f; Y[a] += uy * f; X[c] -= ux * f; Y[c] -= uy * f;
      }
    }
    for (let k = 0; k < n; k++) {
      X[k] = Math.min(Math.max(X[k], R[k] + 10), W - R[k] - 10);
      Y[k] = Math.min(Math.max(Y[k], R[k] + 10), H - R[k] - 10);
    }
    e.fait++;
    e.ligne = 0;
  }
  return true;
}

function _tbGrapheFinir(e) {
  e.noeuds.forEach((x, k) => { x.x = e.X[k]; x.y = e.Y[k]; });
  return { noeuds: e.noeuds, liens: e.liens };
}

// Nœuds, liens et placement pour une zone de W × H (tours : passes de la simulation), d'un coup.
function tbGrapheConstruire(db, W, H, tours = 80) {
  const e = _tbGraphePlacer(db, W, H);
  _tbGrapheAvancer(e, tours);
  return _tbGrapheFinir(e);
}

// Empreinte de ce que le dessin lit : même empreinte, même placement.
function _tbGrapheCle(db, W, H) {
  const b = _tbListes(db);
  return JSON.stringify([W, H, b.soc.map((s) => [s.nom, s.ref, s.forme, s.pays, s.siren]), b.ctr.map((c) => [c.ref, c.soc, c.titre, c.type, c.partie, c.stat]),
    b.lit.map((l) => [l.ref, l.adv, l.ctr, l.obj, l.niv, l.stat])]);
}

let _tbGrapheCache = null;  // dernier placement terminé : { cle, noeuds, liens, W, H } et son dessin
let _tbGrapheTache = 0;     // numéro du placement en cours ; un nouveau rend les anciens caducs

// Le dessin paraît 200 ms après l'appel (la page a pris sa taille) ; le placement, invisible,
// commence tout de suite.
function renderGraph() { buildGraph(performance.now() + 200); }

function _tbSvg(nom, attributs) {
  const el = document.createElementNS('http://www.w3.org/2000/svg', nom);
  for (const [k, v] of Object.entries(attributs || {})) el.setAttribute(k, v);
  return el;
}

// N'écrit que ce qui change : une écriture, même de la valeur déjà là, fait refaire le style ou la
// géométrie de l'élément, et le dessin en compte des milliers.
function _tbAttr(el, nom, v) { if (el.getAttribute(nom) !== String(v)) el.setAttribute(nom, v); }
function _tbTexte(el, t) { if (el && el.textContent !== t) el.textContent = t; }

function _tbAppliquerVue() {
  const g = document.querySelector('#graph-svg > g');
  const v = _tbVueGraphe;
  if (g) _tbAttr(g, 'transform', 'translate(' + v.px + ',' + v.py + ') scale(' + v.zoom + ')');
  _tbTexte(document.getElementById('graph-zoom-lbl'), Math.round(v.zoom * 100) + '%');
  _tbEtiqueterBientot();
}

// Les étiquettes suivent la vue à l'image suivante : une rafale de crans de molette ou un
// déplacement ne les repose qu'une fois par image.
let _tbEtiquetage = 0;
function _tbEtiqueterBientot() {
  if (_tbEtiquetage) return;
  _tbEtiquetage = requestAnimationFrame(() => { _tbEtiquetage = 0; _tbEtiqueter(); });
}

// Écarte les nœuds ternis (recherche, filtre) ; ceux que la recherche trouve passent en premier.
function _tbRangEtiquette(n) {
  if (n.op) return -1;
  return n.contour ? 0 : TB_GRAPHE_TYPES[n.type].rang;
}

function _tbEtiquette(n) {
  if (!n.etiquette) {
    n.etiquette = _tbSvg('text', { class: 'g-label', 'text-anchor': 'middle', 'pointer-events': 'none' });
    if (n.type === 'soc') n.etiquette.setAttribute('font-weight', 'bold');
    n.etiquette.textContent = n.label;
  }
  return n.etiquette;
}
// Place et taille d'une étiquette pour le zoom courant (le liseré de la couleur du fond la détache
// des liens qu'elle croise).
function _tbPoserEtiquette(n, el) {
  const z = _tbVueGraphe.zoom;
  _tbAttr(el, 'x', n.x);
  _tbAttr(el, 'y', n.y + n.r + (TB_GRAPHE_POLICE + 2) / z);
  const taille = TB_GRAPHE_POLICE / z + 'px', lisere = 3 / z + 'px';
  if (el.style.fontSize !== taille) { el.style.fontSize = taille; el.style.strokeWidth = lisere; }
}

// Les étiquettes lisibles, dans un calque au-dessus de tous les nœuds (sous le voile du survol) :
// dans le groupe de son nœud, un nom passerait sous les cercles dessinés après lui.
function _tbEtiqueter() {
  const r = _tbGrapheCache;
  if (!r || !r.complet || r.groupe.parentNode !== document.getElementById('graph-svg')) return;
  if (!r.calque) r.calque = _tbSvg('g', { 'pointer-events': 'none' });
  if (r.calque.parentNode !== r.groupe) r.groupe.insertBefore(r.calque, r.survol ? r.survol.voileNoeuds : null);
  const montres = new Set(_tbGrapheEtiquettes(r.noeuds, _tbVueGraphe, _tbRangEtiquette));
  for (const n of r.etiquetes || []) if (!montres.has(n)) n.etiquette.remove();
  for (const n of montres) {
    const el = _tbEtiquette(n);
    _tbPoserEtiquette(n, el);
    if (el.parentNode !== r.calque) r.calque.appendChild(el);
  }
  r.etiquetes = montres;
  if (r.survol && r.survol.n) _tbSurvol(r.survol.n);
}

function _tbInfobulle(n) {
  const d = n.data || {}, o = v => (v ? v : '–');
  const lignes = n.type === 'soc' ? ['Forme: ' + (d.forme || ''), 'Pays: ' + (d.pays || ''), 'SIREN: ' + o(d.siren)]
    : n.type === 'ctr' ? ['Type: ' + (d.type || ''), 'Partie: ' + o(d.partie), 'Statut: ' + (d.stat || '')]
      : ['Adversaire: ' + o(d.adv), 'Niveau: ' + (d.niv || ''), 'Statut: ' + (d.stat || '')];
  return html`<strong>${n.fullLabel}</strong>${lignes.map(l => html`<br>${l}`)}`;
}

// Le placement ne se refait que si ce que le dessin lit a changé (données, taille de la zone) ;
// sinon le dessin déjà posé est gardé tel quel. `apres` : instant (performance.now()) avant lequel
// rien ne change à l'écran.
function buildGraph(apres) {
  const zone = document.getElementById('graph-zone');
  const svg = document.getElementById('graph-svg');
  if (!zone || !svg) return;
  const W = zone.clientWidth || 800, H = zone.clientHeight || 500;
  const cle = _tbGrapheCle(window.DB, W, H);
  const plusTard = (f) => { const d = (typeof apres === 'number' ? apres : 0) - performance.now(); if (d > 0) setTimeout(f, d); else f(); };
  const r = _tbGrapheCache;
  if (r && r.cle === cle) {
    if (_tbGrapheEnCours) { _tbGrapheEnCours = null; _tbGrapheTache++; }
    const tache = _tbGrapheTache;
    // Jugé au moment venu : un dessin commencé entre-temps pour la même tâche est gardé.
    plusTard(() => {
      if (tache !== _tbGrapheTache) return;
      if (!(r.groupe && r.groupe.parentNode === svg && (r.complet || r.tache === tache))) _tbDessinerGraphe(r, ++_tbGrapheTache);
      else if (r.complet && r.montre !== _tbMontres) _tbRemettre(r);
    });
    return;
  }
  if (_tbGrapheEnCours && _tbGrapheEnCours.cle === cle) return;
  const tache = ++_tbGrapheTache;
  // Placement par tranches d'au plus ~25 ms : la page reste à l'écoute pendant le calcul.
  const e = _tbGraphePlacer(window.DB, W, H);
  _tbGrapheEnCours = { cle };
  const stats = document.getElementById('graph-stats');
  zone.setAttribute('aria-busy', 'true');
  if (stats) stats.textContent = 'Placement des ' + e.noeuds.length + ' nœuds…';
  const tranche = () => {
    if (tache !== _tbGrapheTache) return;
    if (!_tbGrapheAvancer(e, 80, performance.now() + 25)) {
      if (stats) stats.textContent = 'Placement des ' + e.noeuds.length + ' nœuds… ' + Math.round(e.fait / 80 * 100) + ' %';
      setTimeout(tranche, 0);
      return;
    }
    _tbGrapheEnCours = null;
    const fait = _tbGrapheFinir(e);
    fait.noeuds.forEach((x) => { x.x0 = x.x; x.y0 = x.y; });
    _tbGrapheCache = { cle, noeuds: fait.noeuds, liens: fait.liens, W, H };
    plusTard(() => { if (tache === _tbGrapheTache) _tbDessinerGraphe(_tbGrapheCache, tache); });
  };
  tranche();
}
let _tbGrapheEnCours = null;  // { cle } du placement en cours
let _tbMontres = 0;           // fois où l'onglet a été montré ; un dessin remis pendant celle-ci ne l'est pas deux fois

// Poids d'un paquet d'éléments (un lien compte pour 1, un nœud, cercle et lettre, pour 2).
const TB_GRAPHE_PAQUET = 300;

// Fait les `total` étapes en `images` images à peu près égales. Chaque image repeint tout le dessin
// déjà là : moins d'images, c'est moins de travail en tout, et sous charge le temps d'une image ne
// dit rien de ce qu'on peut y mettre. Une fenêtre qui ne donne plus d'images (cachée, ou que le
// moteur ralentit) ne suspend pas le dessin : 50 ms après, l'étape suivante vient quand même ; tant
// que les images viennent, ce délai passe à 250 ms, pour ne pas mettre deux étapes dans une image
// en retard. Un petit graphe, qui tient dans une image, est fait sur-le-champ ; sinon la première
// image attend la suivante, pour ne pas s'ajouter à celle du changement d'onglet.
function _tbParImages(vivant, etape, fin, total, images) {
  const parImage = Math.max(2, Math.ceil(total / images));
  let imagesViennent = false;
  const plusTard = (f) => {
    let venu = false;
    const une = (parRaf) => { if (!venu) { venu = true; imagesViennent = parRaf; clearTimeout(minuterie); f(); } };
    const minuterie = setTimeout(() => une(false), imagesViennent ? 250 : 50);
    requestAnimationFrame(() => une(true));
  };
  const image = () => {
    if (!vivant()) return;
    for (let k = 0; k < parImage; k++) if (!etape()) { fin(); return; }
    plusTard(image);
  };
  if (total <= parImage) image(); else plusTard(image);
}

// Le dessin, un paquet par image, ajouté au fur et à mesure : un groupe de vue (zoom et
// déplacement), puis des groupes-paquets, les liens d'abord, les nœuds ensuite.
function _tbDessinerGraphe(r, tache) {
  const zone = document.getElementById('graph-zone');
  const svg = document.getElementById('graph-svg');
  if (!zone || !svg) return;
  r.tache = tache;
  const g = _tbSvg('g');
  Object.assign(r, { groupe: g, paquets: [], finLiens: 0, complet: false, survol: null, etiquetes: null, calque: null });
  gNodes = []; gEdges = [];
  Object.assign(_tbVueGraphe, { tire: null, pan: null });
  _tbAttr(svg, 'viewBox', '0 0 ' + r.W + ' ' + r.H);
  svg.replaceChildren(g);
  zone.setAttribute('aria-busy', 'true');
  const parId = new Map(r.noeuds.map(n => [n.id, n]));
  r.parId = parId;
  const ligne = (p, e) => {
    const a = parId.get(e.from), c = parId.get(e.to);
    e.el = _tbSvg('line', { x1: a.x, y1: a.y, x2: c.x, y2: c.y, stroke: 'rgba(160,174,192,.25)', 'stroke-width': 1.5 });
    e.op = '';
    p.appendChild(e.el);
  };
  const noeud = (p, n) => {
    const t = TB_GRAPHE_TYPES[n.type];
    // Coordonnées portées par chaque élément, sans transformation par nœud : des milliers de
    // transformations font autant de morceaux de peinture à recomposer à chaque image. L'étiquette
    // ne vient qu'une fois le dessin fait, dans son calque, si elle est lisible (_tbEtiqueter).
    n.el = _tbSvg('g', { class: 'g-node', 'data-id': n.id });
    n.cercle = _tbSvg('circle', { r: n.r, fill: t.couleur });
    if (n.type === 'soc') { n.cercle.setAttribute('stroke', 'rgba(255,255,255,.3)'); n.cercle.setAttribute('stroke-width', 2); }
    const lettre = _tbSvg('path', { fill: 'none', stroke: '#fff', 'stroke-width': n.type === 'soc' ? 1.6 : 1.2, 'stroke-linecap': 'round', 'stroke-linejoin': 'round', 'pointer-events': 'none' });
    n.el.append(n.cercle, lettre);
    _tbPlacerNoeud(n, n.el);
    Object.assign(n, { op: '', contour: false, etiquette: null });
    p.appendChild(n.el);
  };
  const nl = r.liens.length, total = nl + r.noeuds.length;
  let k = 0;
  const paquet = () => {
    if (k >= total) return false;
    const p = _tbSvg('g');
    // Un paquet ne mêle pas liens et nœuds : le voile du survol passe entre les deux.
    for (let poids = 0; k < total && poids < TB_GRAPHE_PAQUET && (k !== nl || poids === 0); k++) {
      if (k < nl) { ligne(p, r.liens[k]); poids += 1; } else { noeud(p, r.noeuds[k - nl]); poids += 2; }
    }
    if (k <= nl) r.finLiens = r.paquets.length + 1;
    g.appendChild(p);
    r.paquets.push(p);
    return k < total;
  };
  // Le dessin en dix images environ.
  _tbParImages(() => tache === _tbGrapheTache, paquet, () => {
    r.complet = true;
    _tbRemettre(r);
  }, Math.ceil((nl + 2 * r.noeuds.length) / TB_GRAPHE_PAQUET) + 1, 10);
}

// Remet le dessin posé comme au placement : vue d'origine, places, ni survol, ni recherche, ni
// filtre ; seuls les éléments qui en diffèrent sont réécrits.
function _tbRemettre(r) {
  const svg = document.getElementById('graph-svg');
  const zone = document.getElementById('graph-zone');
  gNodes = r.noeuds; gEdges = r.liens;
  r.montre = _tbMontres;
  Object.assign(_tbVueGraphe, { zoom: 1, px: 0, py: 0, tire: null, pan: null, W: r.W, H: r.H });
  if (svg) _tbAttr(svg, 'viewBox', '0 0 ' + r.W + ' ' + r.H);
  _tbSurvol(null);
  for (const n of r.noeuds) {
    if (n.x !== n.x0 || n.y !== n.y0) { n.x = n.x0; n.y = n.y0; _tbDeplacerNoeud(n); }
    _tbEtatNoeud(n, '', false);
  }
  for (const e of r.liens) _tbOpacite(e, '');
  _tbAppliquerVue();
  _tbEtiqueter();
  if (zone) zone.removeAttribute('aria-busy');
  _tbTexte(document.getElementById('graph-stats'), gNodes.length + ' nœuds · ' + gEdges.length + ' liens');
}

function _tbOpacite(x, v) { if (x.op !== v) { x.op = v; x.el.style.opacity = v; } }

// Opacité et contour blanc (recherche) d'un nœud.
function _tbEtatNoeud(n, op, contour) {
  _tbOpacite(n, op);
  if (n.contour === contour) return;
  n.contour = contour;
  const soc = n.type === 'soc';
  if (contour) { n.cercle.setAttribute('stroke', '#fff'); n.cercle.setAttribute('stroke-width', 3); }
  else if (soc) { n.cercle.setAttribute('stroke', 'rgba(255,255,255,.3)'); n.cercle.setAttribute('stroke-width', 2); }
  else { n.cercle.removeAttribute('stroke'); n.cercle.removeAttribute('stroke-width'); }
}

function _tbNoeudDe(ev) {
  const g = ev.target.closest && ev.target.closest('.g-node');
  const r = _tbGrapheCache;
  const n = g && r && r.complet && r.parId ? r.parId.get(g.dataset.id) : null;
  return n && n.el === g ? n : null;
}
function _tbPoint(ev) {
  const svg = document.getElementById('graph-svg');
  const r = svg.getBoundingClientRect();
  const v = _tbVueGraphe;
  return { x: (ev.clientX - r.left) * (v.W / (r.width || v.W)), y: (ev.clientY - r.top) * (v.H / (r.height || v.H)) };
}
// Centre des cercles (halo compris), lettre au centre, étiquette sous le cercle.
function _tbPlacerNoeud(n, g) {
  for (const el of g.children) {
    if (el.tagName === 'circle') { el.setAttribute('cx', n.x); el.setAttribute('cy', n.y); }
    else if (el.tagName === 'path') el.setAttribute('d', _tbLettre(n.type, n.x, n.y));
    else _tbPoserEtiquette(n, el);
  }
}
function _tbDeplacerNoeud(n) {
  const s = _tbGrapheCache && _tbGrapheCache.survol;
  const copie = s && s.copies.get(n.id);
  for (const el of copie ? [n.el, copie] : [n.el]) _tbPlacerNoeud(n, el);
  if (n.etiquette) _tbPoserEtiquette(n, n.etiquette);
  for (const e of gEdges) {
    const lignes = s && s.lignes.has(e) ? [e.el, s.lignes.get(e)] : [e.el];
    if (e.from === n.id) for (const l of lignes) { l.setAttribute('x1', n.x); l.setAttribute('y1', n.y); }
    if (e.to === n.id) for (const l of lignes) { l.setAttribute('x2', n.x); l.setAttribute('y2', n.y); }
  }
}

// Survol. Un voile de la couleur du fond passe sur le dessin (les liens en sortent à 5 %, les
// nœuds à 15 %) et le nœud, ses voisins et ses liens sont redessinés au-dessus, en copies que le
// pointeur traverse : rien n'est réécrit sur les milliers d'autres éléments.
function _tbSurvol(n) {
  const r = _tbGrapheCache;
  const bulle = document.getElementById('graph-tooltip');
  if (!n) {
    if (bulle && !bulle.hidden) bulle.hidden = true;
    const s = r && r.survol;
    if (s && s.n) { s.n = null; s.voileLiens.setAttribute('display', 'none'); s.voileNoeuds.setAttribute('display', 'none'); s.dessus.replaceChildren(); s.copies.clear(); s.lignes.clear(); }
    return;
  }
  if (!r || !r.complet) return;
  const s = r.survol || (r.survol = _tbCalquesSurvol(r));
  const voisins = new Set([n.id]);
  const lies = gEdges.filter((e) => (e.from === n.id || e.to === n.id) && (voisins.add(e.to), voisins.add(e.from), true));
  s.dessus.replaceChildren();
  s.copies.clear(); s.lignes.clear();
  const couleur = TB_GRAPHE_TYPES[n.type].couleur;
  for (const e of lies) {
    const l = e.el.cloneNode(false);
    l.setAttribute('stroke', couleur); l.setAttribute('stroke-width', 2.5); l.style.opacity = '';
    s.lignes.set(e, l);
    s.dessus.appendChild(l);
  }
  for (const m of gNodes) {
    if (!voisins.has(m.id)) continue;
    const c = m.el.cloneNode(true);
    c.style.opacity = '';
    const l = _tbEtiquette(m).cloneNode(true);
    _tbPoserEtiquette(m, l);
    c.appendChild(l);
    c.removeAttribute('data-id');
    c.removeAttribute('class');
    if (m === n) {
      c.firstChild.setAttribute('r', m.r + 3);
      c.insertBefore(_tbSvg('circle', { r: m.r + 8, fill: TB_GRAPHE_TYPES[m.type].halo, cx: m.x, cy: m.y }), c.firstChild);
    }
    s.copies.set(m.id, c);
    s.dessus.appendChild(c);
  }
  s.n = n;
  s.voileLiens.removeAttribute('display');
  s.voileNoeuds.removeAttribute('display');
  if (bulle) { bulle.hidden = false; bulle.innerHTML = html`${_tbInfobulle(n)}`; }
}

// Les deux voiles (entre liens et nœuds, puis sur les nœuds) et le calque des copies, au-dessus.
function _tbCalquesSurvol(r) {
  const voile = (op) => {
    const v = _tbSvg('rect', { x: -1e6, y: -1e6, width: 2e6, height: 2e6, opacity: op, 'pointer-events': 'none', display: 'none' });
    v.style.fill = 'var(--card)';
    return v;
  };
  const s = { voileLiens: voile(2 / 3), voileNoeuds: voile(0.85), dessus: _tbSvg('g', { 'pointer-events': 'none' }), copies: new Map(), lignes: new Map(), n: null };
  r.groupe.insertBefore(s.voileLiens, r.paquets[r.finLiens || 0] || null);
  r.groupe.append(s.voileNoeuds, s.dessus);
  return s;
}

// Recherche : les nœuds dont le libellé contient le texte restent nets, entourés de blanc.
function _tbFiltrerRecherche() {
  const q = String((document.getElementById('graph-search') || {}).value || '').toLowerCase();
  const garde = n => !q || n.fullLabel.toLowerCase().includes(q) || n.label.toLowerCase().includes(q);
  for (const n of gNodes) _tbEtatNoeud(n, garde(n) ? '' : '0.1', !!q && garde(n));
  const parId = new Map(gNodes.map(n => [n.id, n]));
  for (const e of gEdges) _tbOpacite(e, !q ? '' : garde(parId.get(e.from)) || garde(parId.get(e.to)) ? '0.6' : '0.03');
  _tbEtiqueterBientot();
}

// Filtre de type : les nœuds du type choisi restent nets ; « Tous les types » rend tout net.
function _tbFiltrerType() {
  const type = (document.getElementById('graph-filter-type') || {}).value || '';
  for (const n of gNodes) _tbOpacite(n, !type || n.type === type ? '' : '0.1');
  const parId = new Map(gNodes.map(n => [n.id, n]));
  for (const e of gEdges) _tbOpacite(e, !type ? '' : parId.get(e.from).type === type || parId.get(e.to).type === type ? '0.5' : '0.03');
  _tbEtiqueterBientot();
}

// Interactions, posées une fois pour la vie de la page, sur le graphe dessiné à ce moment.
sjAuDemarrage(function () {
  const svg = document.getElementById('graph-svg');
  if (!svg) return;
  const v = _tbVueGraphe;
  svg.addEventListener('mouseover', ev => { if (!v.tire && !v.pan) { const n = _tbNoeudDe(ev); if (n) _tbSurvol(n); } });
  svg.addEventListener('mouseout', ev => { if (!v.tire && _tbNoeudDe(ev)) _tbSurvol(null); });
  svg.addEventListener('mousedown', ev => {
    const n = _tbNoeudDe(ev);
    const p = _tbPoint(ev);
    if (n && ev.button === 0 && !ev.shiftKey) {
      v.tire = n; v.dx = n.x - (p.x - v.px) / v.zoom; v.dy = n.y - (p.y - v.py) / v.zoom;
      const bulle = document.getElementById('graph-tooltip');
      if (bulle) bulle.hidden = true;
      ev.preventDefault();
    } else if (!v.tire && (ev.button === 1 || (ev.shiftKey && !n) || ev.target === svg)) {
      v.pan = { x: p.x, y: p.y, px: v.px, py: v.py };
      ev.preventDefault();
    }
  });
  svg.addEventListener('mousemove', ev => {
    const p = _tbPoint(ev);
    if (v.tire) {
      const n = v.tire;
      n.x = Math.min(Math.max((p.x - v.px) / v.zoom + v.dx, n.r + 5), v.W - n.r - 5);
      n.y = Math.min(Math.max((p.y - v.py) / v.zoom + v.dy, n.r + 5), v.H - n.r - 5);
      _tbDeplacerNoeud(n);
    } else if (v.pan) {
      v.px = v.pan.px + p.x - v.pan.x; v.py = v.pan.py + p.y - v.pan.y;
      _tbAppliquerVue();
    } else if (_tbNoeudDe(ev)) {
      const bulle = document.getElementById('graph-tooltip');
      const zone = document.getElementById('graph-zone');
      if (bulle && zone) {
        const r = zone.getBoundingClientRect();
        bulle.style.left = (ev.clientX - r.left + 14) + 'px';
        bulle.style.top = (ev.clientY - r.top - 10) + 'px';
      }
    }
  });
  const fin = () => { if (v.tire) _tbEtiqueterBientot(); v.tire = null; v.pan = null; };
  svg.addEventListener('mouseup', fin);
  svg.addEventListener('mouseleave', fin);
  svg.addEventListener('dblclick', ev => {
    const n = _tbNoeudDe(ev);
    if (n) showDetailModal(n.type, n.idx);
  });
  svg.addEventListener('contextmenu', ev => ev.preventDefault());
  svg.addEventListener('wheel', ev => {
    ev.preventDefault();
    const ancien = v.zoom;
    const nouveau = Math.min(5, Math.max(0.2, Math.round((ancien + (ev.deltaY > 0 ? -0.1 : 0.1)) * 10) / 10));
    if (nouveau === ancien) return;
    const p = _tbPoint(ev);
    v.px = p.x - (p.x - v.px) * nouveau / ancien;
    v.py = p.y - (p.y - v.py) * nouveau / ancien;
    v.zoom = nouveau;
    _tbAppliquerVue();
  }, { passive: false });
  const recherche = document.getElementById('graph-search');
  if (recherche) recherche.addEventListener('input', _tbFiltrerRecherche);
  const filtre = document.getElementById('graph-filter-type');
  if (filtre) filtre.addEventListener('change', _tbFiltrerType);
  // Onglet caché : le dessin reste tel quel dans la page, seul le survol s'efface ; au retour, le
  // moteur n'a que style, géométrie et peinture à refaire. Le rappel passe avant que la page ne se
  // redessine.
  const section = document.getElementById('page-graphe');
  if (section) {
    let active = section.classList.contains('active');
    new MutationObserver(() => {
      const maintenant = section.classList.contains('active');
      if (maintenant === active) return;
      active = maintenant;
      if (active) _tbMontres++;
      const r = _tbGrapheCache;
      if (!r || !r.complet || !r.groupe || r.groupe.parentNode !== svg) {
        // Rien de posé : le placement part dès l'onglet montré, sans attendre le dessin de la page
        // (près de 200 ms plus tard, après le fondu) ; ce second appel le trouvera en cours.
        if (active) setTimeout(() => { if (section.classList.contains('active')) renderGraph(); }, 0);
        return;
      }
      if (!active) _tbSurvol(null);
    }).observe(section, { attributes: true, attributeFilter: ['class'] });
  }
  const reinit = document.getElementById('graph-reset-zoom');
  if (reinit) reinit.addEventListener('click', () => {
    Object.assign(v, { zoom: 1, px: 0, py: 0 });
    _tbAppliquerVue();
    if (recherche) recherche.value = '';
    _tbFiltrerRecherche();
    if (filtre) filtre.value = '';
    _tbFiltrerType();
  });
});
