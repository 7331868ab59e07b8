// « Graphe des relations » : sociétés, contrats et litiges en réseau, placés par une petite simulation
// de forces sans hasard (même base, même taille : même dessin), avec zoom, déplacement, recherche,
// filtre de type et fenêtre de détail au double clic. Rien n'est écrit.
// Publie : gNodes, gEdges, renderGraph, buildGraph, tbGrapheConstruire.
// Interne : _tbGraphePlacer, _tbGrapheAvancer, _tbGrapheEtiquettes, _tbLettre, _tbGrapheGrille,
// _tbGrapheToucher, _tbVueGraphe.
// Attend : DB, showDetailModal, sjAuDemarrage, sjSuivi, tbCouper.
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
    const x0 = Math.floor(c.x / C), x1 = Math.floor((c.x + c.l) / C);
    const y0 = Math.floor(c.y / C), y1 = Math.floor((c.y + h) / C);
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
  const compter = (liste, cle) => {
    const t = new Map();
    for (const x of liste) t.set(x[cle], (t.get(x[cle]) || 0) + 1);
    return t;
  };
  const totalCtr = compter(b.ctr, 'soc'), vusCtr = new Map();
  b.ctr.forEach((c, i) => {
    const p = premier(parNomOuRef, c.soc);
    const n = totalCtr.get(c.soc) || 1, k = vusCtr.get(c.soc) || 0;
    vusCtr.set(c.soc, k + 1);
    const a = k / n * 2 * Math.PI + 0.5 * (p >= 0 ? p : i);
    let x, y;
    if (p >= 0) { const q = noeuds[p]; x = q.x + Math.cos(a) * 65; y = q.y + Math.sin(a) * 65 * 0.8; }
    else {
      x = cx + Math.cos(a) * 120 + Math.cos(a) * 0.15 * M;
      y = cy + Math.sin(a) * 120 + Math.sin(a) * 0.15 * M * 0.8;
    }
    noeuds.push({ id: 'c' + i, type: 'ctr', label: tbCouper(c.ref, 12), fullLabel: (c.titre || '') + ' (' + (c.ref || '') + ')', x, y, r: 11, idx: i, data: c });
    if (p >= 0) liens.push({ from: 's' + p, to: 'c' + i });
  });
  const litParCtr = new Map();
  b.lit.forEach((l, j) => {
    if (!l.ctr) return;
    if (!litParCtr.has(l.ctr)) litParCtr.set(l.ctr, []);
    litParCtr.get(l.ctr).push(j);
  });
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
    else {
      x = cx + Math.cos(a) * 180 + Math.cos(a) * 0.2 * M;
      y = cy + Math.sin(a) * 180 + Math.sin(a) * 0.2 * M * 0.7;
    }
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
    const cx = Math.min(cols - 1, Math.max(0, Math.floor(X[k] / C)));
    const cy = Math.min(rangs - 1, Math.max(0, Math.floor(Y[k] / C)));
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
        const x0 = Math.min(cols - 1, Math.max(0, Math.floor((X[i] - p) / C)));
        const x1 = Math.min(cols - 1, Math.max(0, Math.floor((X[i] + p) / C)));
        const y0 = Math.min(rangs - 1, Math.max(0, Math.floor((Y[i] - p) / C)));
        const y1 = Math.min(rangs - 1, Math.max(0, Math.floor((Y[i] + p) / C)));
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
  return JSON.stringify([W, H, b.soc.map((s) => [s.nom, s.ref, s.forme, s.pays, s.siren]),
    b.ctr.map((c) => [c.ref, c.soc, c.titre, c.type, c.partie, c.stat]),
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
// géométrie de l'élément.
function _tbAttr(el, nom, v) { if (el.getAttribute(nom) !== String(v)) el.setAttribute(nom, v); }
function _tbTexte(el, t) { if (el && el.textContent !== t) el.textContent = t; }

// Où tombe le dessin (boîte 0 0 W H, centrée et à l'échelle dans le SVG, comme le fait son viewBox) :
// l'échelle s et le décalage (ox, oy) en pixels de la page, depuis le coin (left, top).
function _tbCadre() {
  const svg = document.getElementById('graph-svg');
  const v = _tbVueGraphe;
  const b = svg ? svg.getBoundingClientRect() : { left: 0, top: 0, width: 0, height: 0 };
  const w = b.width || v.W, h = b.height || v.H, s = Math.min(w / v.W, h / v.H);
  return { left: b.left, top: b.top, w, h, s, ox: (w - v.W * s) / 2, oy: (h - v.H * s) / 2 };
}

function _tbAppliquerVue() {
  const g = document.querySelector('#graph-svg > g');
  const v = _tbVueGraphe;
  if (_tbGrapheCache) _tbGrapheCache.vueBouge = performance.now();
  if (g) _tbAttr(g, 'transform', 'translate(' + v.px + ',' + v.py + ') scale(' + v.zoom + ')');
  _tbTexte(document.getElementById('graph-zoom-lbl'), Math.round(v.zoom * 100) + '%');
  _tbEtiqueterBientot();
  _tbPeindreBientot();
}

// ---- Peinture ----
// Liens et nœuds sont peints dans une toile sous le SVG, qui ne garde que les noms et la vue : des
// milliers d'éléments SVG coûtaient au moteur du programme de bureau des centaines de millisecondes
// de style et de peinture chaque fois que l'onglet paraissait ou disparaissait. Les toiles sont
// tenues hors de la carte graphique (willReadFrequently) : sans elle (Xvfb, machine virtuelle),
// chaque ordre de peinture y coûtait près d'une demi-milliseconde. Liens et nœuds sont peints dans
// deux calques, refaits par tranches quand la vue, les places ou les opacités changent ; le survol
// ne fait que les reposer, ternis, sous le nœud et ses voisins.
const TB_TOILE = { willReadFrequently: true };
const _tbTracesLettres = {};
function _tbTraceLettre(type) {
  return _tbTracesLettres[type] || (_tbTracesLettres[type] = new Path2D(_tbLettre(type, 0, 0)));
}
const _tbAlpha = (op) => (op === '' || op === undefined ? 1 : Number(op));

let _tbPeinture = 0;
// `calques` faux : seul le survol a changé, les calques sont gardés.
function _tbPeindreBientot(calques = true) {
  const r = _tbGrapheCache;
  if (r && calques) { r.calquesFaits = false; _tbLacher(r); }
  if (!_tbPeinture) _tbPeinture = requestAnimationFrame(() => { _tbPeinture = 0; _tbPeindre(); });
}

// Le nœud peint une fois dans une petite toile (cercle, contour, lettre), par type et contour, à
// l'échelle `k` (pixels de la toile par unité) : chaque nœud en est une copie posée au pixel près,
// dans l'ordre des nœuds et à sa propre opacité, comme un groupe SVG par nœud.
function _tbVignette(r, type, contour, k) {
  if (!r.vignettes || r.vignettes.k !== k) r.vignettes = { k };
  const cle = type + contour;
  if (r.vignettes[cle]) return r.vignettes[cle];
  const t = TB_GRAPHE_TYPES[type], demi = Math.ceil((t.r + 3) * k) + 1;
  const v = document.createElement('canvas');
  v.width = v.height = 2 * demi;
  const g = v.getContext('2d', TB_TOILE);
  g.setTransform(k, 0, 0, k, demi, demi);
  _tbPeindreRond(g, type, contour, 0);
  return (r.vignettes[cle] = { toile: v, demi });
}

// Un nœud centré sur l'origine du tracé : cercle (agrandi de `plus`), contour, lettre.
function _tbPeindreRond(g, type, contour, plus) {
  const t = TB_GRAPHE_TYPES[type];
  g.lineCap = 'round'; g.lineJoin = 'round';
  g.fillStyle = t.couleur;
  g.beginPath(); g.arc(0, 0, t.r + plus, 0, 2 * Math.PI); g.fill();
  if (contour) { g.strokeStyle = '#fff'; g.lineWidth = 3; g.stroke(); }
  else if (type === 'soc') { g.strokeStyle = 'rgba(255,255,255,.3)'; g.lineWidth = 2; g.stroke(); }
  g.strokeStyle = '#fff'; g.lineWidth = type === 'soc' ? 1.6 : 1.2;
  g.stroke(_tbTraceLettre(type));
}

// Un nœud posé, copie de sa vignette. `m` : transformation du dessin vers la toile.
function _tbPoser(g, m, r, n, a) {
  const v = _tbVignette(r, n.type, n.contour, m.k);
  g.globalAlpha = a;
  g.drawImage(v.toile, Math.round(m.x + m.k * n.x) - v.demi, Math.round(m.y + m.k * n.y) - v.demi);
}

// Un lien, son propre trait : un seul tracé pour tous coûte plus (le moteur y cherche chaque croisement).
function _tbTrait(g, e, a) {
  g.globalAlpha = a;
  g.beginPath(); g.moveTo(e.a.x, e.a.y); g.lineTo(e.b.x, e.b.y); g.stroke();
}

function _tbTailler(toile, l, h, attributs = TB_TOILE) {
  if (toile.width !== l) toile.width = l;
  if (toile.height !== h) toile.height = h;
  const g = toile.getContext('2d', attributs);
  g.setTransform(1, 0, 0, 1, 0, 0);
  g.globalAlpha = 1;
  g.clearRect(0, 0, l, h);
  return g;
}

// Les deux calques (liens, nœuds) pour la vue `m`, refaits dans des toiles neuves par tranches
// s'arrêtant à l'instant `fin` : quelques milliers de liens prennent près de 100 ms. Vrai quand ils
// sont faits ; jusque-là les anciens restent à l'écran.
const TB_TRANCHE = 12;
const TB_REPOS = 120;
// Les toiles d'un travail laissé servent au suivant : chaque toile de calque pèse quelques
// mégaoctets, et en jeter une par geste chargeait le ramasse-miettes.
function _tbLacher(r) {
  if (r.travail) r.reserve = [r.travail.liens, r.travail.noeuds];
  r.travail = null;
}
function _tbRefaireCalques(r, m, l, h, fin) {
  const sans = _tbVueGraphe.tire;
  if (!r.travail) {
    const [liens, noeuds] = r.reserve || [document.createElement('canvas'), document.createElement('canvas')];
    r.reserve = null;
    r.travail = { m, l, h, sans, i: 0, j: 0, liens, noeuds };
  }
  const t = r.travail;
  if (!t.gl) {
    t.gl = _tbTailler(t.liens, l, h);
    t.gl.setTransform(m.k, 0, 0, m.k, m.x, m.y);
    t.gl.strokeStyle = 'rgba(160,174,192,.25)'; t.gl.lineWidth = 1.5; t.gl.lineCap = 'butt';
  }
  // Le moteur peut garder les ordres pour les peindre tous à l'affichage : lire un pixel les fait
  // peindre dans la tranche même.
  const vider = (g) => { g.getImageData(0, 0, 1, 1); return performance.now() > fin; };
  while (t.i < r.liens.length) {
    const e = r.liens[t.i++], a = _tbAlpha(e.op);
    if (a && e.a !== t.sans && e.b !== t.sans) _tbTrait(t.gl, e, a);
    if ((t.i & 63) === 0 && vider(t.gl)) return false;
  }
  if (!t.gn) t.gn = _tbTailler(t.noeuds, l, h);
  while (t.j < r.noeuds.length) {
    const n = r.noeuds[t.j++], a = _tbAlpha(n.op);
    if (a && n !== t.sans) _tbPoser(t.gn, m, r, n, a);
    if ((t.j & 127) === 0 && vider(t.gn)) return false;
  }
  vider(t.gl); vider(t.gn);
  if (r.calques) r.reserve = [r.calques.liens, r.calques.noeuds];
  r.calques = { liens: t.liens, noeuds: t.noeuds, m, l, h, sans: t.sans };
  r.travail = null;
  r.calquesFaits = true;
  return true;
}

// Opacités : celles de la recherche ou du filtre (op), ou, au survol, le nœud et ses voisins nets,
// les autres nœuds à 15 %, les autres liens à 5 %, ses liens à sa couleur et 2,5 de large ; ce qui
// est mis en avant est peint au-dessus du reste. Tant que les calques se refont, les derniers faits
// sont montrés à la vue courante (agrandis ou déplacés). `suite` : appel d'une tranche suivante.
function _tbPeindre(suite = false) {
  if (_tbPeinture) { cancelAnimationFrame(_tbPeinture); _tbPeinture = 0; }
  const r = _tbGrapheCache, toile = document.getElementById('graph-toile');
  if (!r || !r.complet || !toile) return;
  clearTimeout(r.suite);
  // La toile a la taille de la zone au placement (W × H) : la lire sur la page forcerait ici la
  // mise en page des noms qui viennent de changer.
  const v = _tbVueGraphe, dpr = window.devicePixelRatio || 1;
  const l = Math.max(1, Math.round(r.W * dpr)), h = Math.max(1, Math.round(r.H * dpr));
  const m = { k: dpr * v.zoom, x: dpr * v.px, y: dpr * v.py };
  // Le nœud tiré est peint à part, par-dessus, avec ses liens : les calques sont faits sans lui
  // une fois, et le suivre ne coûte que lui.
  const tire = v.tire;
  let fait = r.calquesFaits && r.calques && r.calques.l === l && r.calques.h === h && r.calques.sans === tire;
  // Pendant une rafale de molette ou un déplacement de la vue, les calques d'avant suffisent : ils
  // ne sont refaits qu'une fois la vue posée depuis TB_REPOS ms.
  const memes = r.calques && r.calques.l === l && r.calques.h === h && r.calques.sans === tire;
  const attente = memes ? r.vueBouge + TB_REPOS - performance.now() : 0;
  if (!fait && attente > 0) r.suite = setTimeout(() => _tbPeindre(true), attente);
  else if (!fait) {
    if (r.travail && (r.travail.l !== l || r.travail.h !== h || r.travail.sans !== tire)) _tbLacher(r);
    fait = _tbRefaireCalques(r, m, l, h, performance.now() + TB_TRANCHE);
    if (!fait) r.suite = setTimeout(() => _tbPeindre(true), 0);
    // Une tranche de plus ne change rien à l'écran : la toile n'est reposée qu'à la fin.
    if (suite && !fait) return;
  } else if (suite) return;
  const g = _tbTailler(toile, l, h);
  const s = r.survol && r.survol.n ? r.survol : null;
  const k = r.calques;
  if (k) {
    const e = m.k / k.m.k;
    g.setTransform(e, 0, 0, e, m.x - e * k.m.x, m.y - e * k.m.y);
    g.globalAlpha = s ? 0.05 : 1; g.drawImage(k.liens, 0, 0);
    g.globalAlpha = s ? 0.15 : 1; g.drawImage(k.noeuds, 0, 0);
  }
  if (tire && (!k || k.sans === tire)) {
    g.setTransform(m.k, 0, 0, m.k, m.x, m.y);
    g.strokeStyle = 'rgba(160,174,192,.25)'; g.lineWidth = 1.5; g.lineCap = 'butt';
    for (const e of r.liens) {
      if ((e.a === tire || e.b === tire) && !(s && s.lies.has(e))) _tbTrait(g, e, s ? 0.05 : _tbAlpha(e.op));
    }
    g.setTransform(1, 0, 0, 1, 0, 0);
    if (!(s && s.voisins.has(tire))) _tbPoser(g, m, r, tire, s ? 0.15 : _tbAlpha(tire.op));
    g.globalAlpha = 1;
  }
  if (s) {
    g.setTransform(m.k, 0, 0, m.k, m.x, m.y);
    g.strokeStyle = TB_GRAPHE_TYPES[s.n.type].couleur; g.lineWidth = 2.5; g.lineCap = 'butt';
    for (const e of s.lies) _tbTrait(g, e, 1);
    g.setTransform(1, 0, 0, 1, 0, 0);
    for (const n of r.noeuds) if (n !== s.n && s.voisins.has(n)) _tbPoser(g, m, r, n, 1);
    g.globalAlpha = 1;
    g.setTransform(m.k, 0, 0, m.k, m.x + m.k * s.n.x, m.y + m.k * s.n.y);
    g.fillStyle = TB_GRAPHE_TYPES[s.n.type].halo;
    g.beginPath(); g.arc(0, 0, s.n.r + 8, 0, 2 * Math.PI); g.fill();
    _tbPeindreRond(g, s.n.type, s.n.contour, 3);
  }
  if (!fait) return;
  r.peintures++;
  const zone = document.getElementById('graph-zone');
  if (zone && !_tbGrapheEnCours && zone.hasAttribute('aria-busy')) zone.removeAttribute('aria-busy');
}

// ---- Toucher ----
// Le nœud sous le pointeur se cherche dans une grille des positions (cases de TB_GRAPHE_CASE
// unités) : le cercle, son contour compris ; là où deux cercles se chevauchent, celui peint en
// dernier (le plus loin dans l'ordre des nœuds).
function _tbGrapheGrille(noeuds) {
  const C = TB_GRAPHE_CASE, cases = new Map();
  let portee = 0;
  noeuds.forEach((n, i) => {
    const k = Math.floor(n.x / C) + ',' + Math.floor(n.y / C);
    if (!cases.has(k)) cases.set(k, []);
    cases.get(k).push(i);
    portee = Math.max(portee, _tbPortee(n));
  });
  return { noeuds, cases, portee };
}
function _tbPortee(n) { return n.r + (n.contour ? 1.5 : n.type === 'soc' ? 1 : 0); }

function _tbGrapheToucher(grille, x, y) {
  const C = TB_GRAPHE_CASE, { noeuds, cases, portee } = grille;
  let haut = -1;
  for (let cx = Math.floor((x - portee) / C); cx <= Math.floor((x + portee) / C); cx++) {
    for (let cy = Math.floor((y - portee) / C); cy <= Math.floor((y + portee) / C); cy++) {
      for (const i of cases.get(cx + ',' + cy) || []) {
        const n = noeuds[i], p = _tbPortee(n), dx = x - n.x, dy = y - n.y;
        if (i > haut && dx * dx + dy * dy <= p * p) haut = i;
      }
    }
  }
  return haut < 0 ? null : noeuds[haut];
}

// Le nœud sous un point du SVG (en pixels de la vue), ou null.
function _tbNoeudEn(p) {
  const r = _tbGrapheCache, v = _tbVueGraphe;
  if (!r || !r.complet) return null;
  if (!r.grille) r.grille = _tbGrapheGrille(r.noeuds);
  return _tbGrapheToucher(r.grille, (p.x - v.px) / v.zoom, (p.y - v.py) / v.zoom);
}

// ---- Noms ----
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
    n.etiquette = _tbSvg('text', { class: 'g-label', 'text-anchor': 'middle' });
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

// Les étiquettes lisibles, dans un calque au-dessus de la toile (sous celui du survol).
function _tbEtiqueter() {
  const r = _tbGrapheCache;
  if (!r || !r.complet || r.groupe.parentNode !== document.getElementById('graph-svg')) return;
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
  const delai = () => (typeof apres === 'number' ? apres : 0) - performance.now();
  const r = _tbGrapheCache;
  if (r && r.cle === cle) {
    if (_tbGrapheEnCours) { _tbGrapheEnCours = null; _tbGrapheTache++; }
    const tache = _tbGrapheTache;
    const f = () => {
      if (tache !== _tbGrapheTache) return;
      if (!(r.complet && r.groupe && r.groupe.parentNode === svg)) _tbDessinerGraphe(r, ++_tbGrapheTache);
      else if (r.montre !== _tbMontres) _tbRemettre(r);
    };
    if (delai() > 0) setTimeout(f, delai()); else f();
    return;
  }
  if (_tbGrapheEnCours && _tbGrapheEnCours.cle === cle) return;
  const tache = ++_tbGrapheTache;
  // Chaque étape dans sa propre tâche (la mise en page de l'onglet, la position de départ, puis
  // chaque tranche du placement) : aucune n'ajoute sa durée à une autre.
  _tbGrapheEnCours = { cle };
  const stats = document.getElementById('graph-stats');
  zone.setAttribute('aria-busy', 'true');
  let e = null;
  const placer = () => {
    e = _tbGraphePlacer(window.DB, W, H);
    if (stats) stats.textContent = 'Placement des ' + e.noeuds.length + ' nœuds…';
  };
  const tranche = () => {
    if (tache !== _tbGrapheTache) return;
    if (!e) { placer(); setTimeout(tranche, 0); return; }
    if (!_tbGrapheAvancer(e, 80, performance.now() + TB_TRANCHE)) {
      if (stats) stats.textContent = 'Placement des ' + e.noeuds.length + ' nœuds… ' + Math.round(e.fait / 80 * 100) + ' %';
      setTimeout(tranche, 0);
      return;
    }
    _tbGrapheEnCours = null;
    const fait = _tbGrapheFinir(e);
    fait.noeuds.forEach((x) => { x.x0 = x.x; x.y0 = x.y; });
    _tbGrapheCache = { cle, noeuds: fait.noeuds, liens: fait.liens, W, H };
    // Un petit graphe, placé d'un coup, est dessiné sur-le-champ ; sinon le dessin vient dans une
    // tâche à lui, pas dans celle de la dernière tranche.
    const dessiner = () => { if (tache === _tbGrapheTache) _tbDessinerGraphe(_tbGrapheCache, tache); };
    if (premiere && delai() <= 0) dessiner(); else setTimeout(dessiner, Math.max(0, delai()));
  };
  const b = _tbListes(window.DB);
  let premiere = b.soc.length + b.ctr.length + b.lit.length <= TB_GRAPHE_PETIT;
  if (premiere) {
    placer();
    _tbGrapheAvancer(e, 80);
    tranche();
    premiere = false;
  } else {
    if (stats) stats.textContent = 'Placement…';
    setTimeout(tranche, 0);
  }
}
const TB_GRAPHE_PETIT = 300;  // nœuds placés d'un coup, sans rendre la main
let _tbGrapheEnCours = null;  // { cle } du placement en cours
let _tbMontres = 0;           // fois où l'onglet a été montré ; un dessin remis pendant celle-ci ne l'est pas deux fois

// Pose le dessin d'un placement fait : le SVG ne reçoit que le groupe de la vue, avec le calque des
// noms et celui du survol ; liens et nœuds vont dans la toile.
function _tbDessinerGraphe(r, tache) {
  const svg = document.getElementById('graph-svg');
  if (!svg) return;
  const g = _tbSvg('g'), calque = _tbSvg('g', { class: 'g-noms', 'pointer-events': 'none' }), dessus = _tbSvg('g', { class: 'g-survol', 'pointer-events': 'none' });
  g.append(calque, dessus);
  const parId = new Map(r.noeuds.map(n => [n.id, n]));
  for (const e of r.liens) Object.assign(e, { a: parId.get(e.from), b: parId.get(e.to), op: '' });
  r.noeuds.forEach((n, k) => Object.assign(n, { k, op: '', contour: false, etiquette: null }));
  Object.assign(r, {
    tache, groupe: g, calque, parId, complet: true, etiquetes: null, grille: null, vignettes: null, calquesFaits: false,
    calques: null, travail: null, reserve: null, vueBouge: 0, peintures: 0, montre: -1,
    survol: { n: null, voisins: new Set(), lies: new Set(), dessus, copies: new Map() },
  });
  Object.assign(_tbVueGraphe, { tire: null, pan: null });
  svg.replaceChildren(g);
  _tbRemettre(r);
}

// Remet le dessin posé comme au placement : vue d'origine, places, ni survol, ni recherche, ni
// filtre. La toile n'est repeinte que si quelque chose en diffère (ou si elle ne l'a jamais été).
function _tbRemettre(r) {
  const svg = document.getElementById('graph-svg');
  const zone = document.getElementById('graph-zone');
  const v = _tbVueGraphe;
  gNodes = r.noeuds; gEdges = r.liens;
  r.montre = _tbMontres;
  let change = !r.peintures || v.zoom !== 1 || v.px !== 0 || v.py !== 0 || v.W !== r.W || v.H !== r.H || !!r.survol.n;
  Object.assign(v, { zoom: 1, px: 0, py: 0, tire: null, pan: null, W: r.W, H: r.H });
  if (svg) _tbAttr(svg, 'viewBox', '0 0 ' + r.W + ' ' + r.H);
  _tbSurvol(null);
  for (const n of r.noeuds) {
    if (n.x !== n.x0 || n.y !== n.y0) { n.x = n.x0; n.y = n.y0; r.grille = null; change = true; }
    change = _tbEtatNoeud(n, '', false) || change;
  }
  for (const e of r.liens) change = _tbOpacite(e, '') || change;
  const g = r.groupe;
  _tbAttr(g, 'transform', 'translate(0,0) scale(1)');
  _tbTexte(document.getElementById('graph-zoom-lbl'), '100%');
  _tbEtiqueter();
  if (change) { r.calquesFaits = false; _tbLacher(r); _tbPeindre(); }
  if (zone && r.calquesFaits) zone.removeAttribute('aria-busy');
  _tbTexte(document.getElementById('graph-stats'), gNodes.length + ' nœuds · ' + gEdges.length + ' liens');
}

// Opacité (recherche, filtre) d'un nœud ou d'un lien ; vrai si elle change.
function _tbOpacite(x, v) { if (x.op === v) return false; x.op = v; return true; }

// Opacité et contour blanc (recherche) d'un nœud ; vrai si l'un d'eux change.
function _tbEtatNoeud(n, op, contour) {
  const change = _tbOpacite(n, op);
  if (n.contour === contour) return change;
  n.contour = contour;
  const r = _tbGrapheCache;
  if (r) r.grille = null;  // le contour élargit la prise
  return true;
}

function _tbPoint(ev) {
  const c = _tbCadre();
  return { x: (ev.clientX - c.left - c.ox) / c.s, y: (ev.clientY - c.top - c.oy) / c.s };
}

function _tbDeplacerNoeud(n) {
  const r = _tbGrapheCache;
  if (n.etiquette) _tbPoserEtiquette(n, n.etiquette);
  const copie = r && r.survol.copies.get(n);
  if (copie) _tbPoserEtiquette(n, copie);
  if (r) r.grille = null;
  _tbPeindreBientot(false);
}

// Survol : le nœud, ses voisins et ses liens mis en avant dans la toile ; les noms des autres
// s'effacent (calque à 15 %), ceux du nœud et de ses voisins sont copiés au-dessus.
function _tbSurvol(n) {
  const r = _tbGrapheCache;
  const bulle = document.getElementById('graph-tooltip');
  const s = r && r.survol;
  if (!n) {
    if (bulle && !bulle.hidden) bulle.hidden = true;
    if (s && s.n) {
      s.n = null; s.voisins.clear(); s.lies.clear(); s.copies.clear();
      s.dessus.replaceChildren();
      r.calque.style.opacity = '';
      _tbPeindreBientot(false);
    }
    return;
  }
  if (!r || !r.complet) return;
  s.voisins.clear(); s.lies.clear(); s.copies.clear();
  s.voisins.add(n);
  for (const e of r.liens) if (e.a === n || e.b === n) { s.lies.add(e); s.voisins.add(e.a); s.voisins.add(e.b); }
  const copies = [];
  for (const m of r.noeuds) {
    if (!s.voisins.has(m)) continue;
    const l = _tbEtiquette(m).cloneNode(true);
    _tbPoserEtiquette(m, l);
    s.copies.set(m, l);
    copies.push(l);
  }
  s.dessus.replaceChildren(...copies);
  r.calque.style.opacity = '0.15';
  if (s.n !== n) { s.n = n; _tbPeindreBientot(false); }
  if (bulle) { bulle.hidden = false; bulle.innerHTML = html`${_tbInfobulle(n)}`; }
}

// Recherche : les nœuds dont le libellé contient le texte restent nets, entourés de blanc.
function _tbFiltrerRecherche() {
  const q = String((document.getElementById('graph-search') || {}).value || '').toLowerCase();
  const garde = n => !q || n.fullLabel.toLowerCase().includes(q) || n.label.toLowerCase().includes(q);
  let change = false;
  for (const n of gNodes) change = _tbEtatNoeud(n, garde(n) ? '' : '0.1', !!q && garde(n)) || change;
  for (const e of gEdges) change = _tbOpacite(e, !q ? '' : garde(e.a) || garde(e.b) ? '0.6' : '0.03') || change;
  if (change) { _tbPeindreBientot(); _tbEtiqueterBientot(); }
}

// Filtre de type : les nœuds du type choisi restent nets ; « Tous les types » rend tout net.
function _tbFiltrerType() {
  const type = (document.getElementById('graph-filter-type') || {}).value || '';
  let change = false;
  for (const n of gNodes) change = _tbOpacite(n, !type || n.type === type ? '' : '0.1') || change;
  for (const e of gEdges) change = _tbOpacite(e, !type ? '' : e.a.type === type || e.b.type === type ? '0.5' : '0.03') || change;
  if (change) { _tbPeindreBientot(); _tbEtiqueterBientot(); }
}

// Interactions, posées une fois pour la vie de la page, sur le graphe dessiné à ce moment. Le SVG
// reçoit tous les gestes ; le nœud visé se trouve par la grille (_tbNoeudEn).
sjAuDemarrage(function () {
  const svg = document.getElementById('graph-svg');
  if (!svg) return;
  const v = _tbVueGraphe;
  const bulle = document.getElementById('graph-tooltip');
  const zone = document.getElementById('graph-zone');
  svg.addEventListener('mousedown', ev => {
    const p = _tbPoint(ev);
    const n = _tbNoeudEn(p);
    if (n && ev.button === 0 && !ev.shiftKey) {
      v.tire = n; v.dx = n.x - (p.x - v.px) / v.zoom; v.dy = n.y - (p.y - v.py) / v.zoom;
      if (bulle) bulle.hidden = true;
      _tbPeindreBientot(false);
      ev.preventDefault();
    } else if (!v.tire && (ev.button === 1 || !n)) {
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
    } else {
      const n = _tbNoeudEn(p), r = _tbGrapheCache;
      if (r && r.survol && n !== r.survol.n) _tbSurvol(n);
      if (n && bulle && zone) {
        const z = zone.getBoundingClientRect();
        bulle.style.left = (ev.clientX - z.left + 14) + 'px';
        bulle.style.top = (ev.clientY - z.top - 10) + 'px';
      }
    }
  });
  // Le nœud lâché rentre dans les calques.
  const fin = () => { if (v.tire) { _tbEtiqueterBientot(); _tbPeindreBientot(false); } v.tire = null; v.pan = null; };
  svg.addEventListener('mouseup', fin);
  svg.addEventListener('mouseleave', () => { fin(); _tbSurvol(null); });
  svg.addEventListener('dblclick', ev => {
    const n = _tbNoeudEn(_tbPoint(ev));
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
  // Onglet caché : le dessin reste tel quel dans la page, seul le survol s'efface. Le rappel passe
  // avant que la page ne se redessine.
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
      if (!active) { Object.assign(v, { tire: null, pan: null }); _tbSurvol(null); }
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
