// « Graphe des relations » : sociétés, contrats et litiges en réseau, placés par une petite simulation
// de forces sans hasard (même base, même taille : même dessin), avec zoom, déplacement, recherche,
// filtre de type et fenêtre de détail au double clic. Rien n'est écrit.
// Publie : gNodes, gEdges, renderGraph, buildGraph, tbGrapheConstruire. Attend à l'appel : DB, esc,
// showDetailModal.

var gNodes = [];
var gEdges = [];
var _tbVueGraphe = { zoom: 1, px: 0, py: 0, tire: null, dx: 0, dy: 0, pan: null, W: 800, H: 500 };

var TB_GRAPHE_TYPES = {
  soc: { r: 22, couleur: '#63b3ed', halo: 'rgba(99,179,237,.12)', lettre: 'B', taille: 12, etiquette: 11 },
  ctr: { r: 11, couleur: '#c9a84c', halo: 'rgba(80,52,220,.12)', lettre: 'C', taille: 9, etiquette: 9 },
  lit: { r: 13, couleur: '#fc8181', halo: 'rgba(252,129,129,.12)', lettre: 'L', taille: 9, etiquette: 9 },
};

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
var TB_GRAPHE_CASE = 40;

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

var _tbGrapheCache = null;  // { cle, noeuds, liens } du dernier placement terminé
var _tbGrapheTache = 0;     // numéro du placement en cours ; un nouveau rend les anciens caducs

function renderGraph() { setTimeout(buildGraph, 200); }

function _tbSvg(nom, attributs) {
  const el = document.createElementNS('http://www.w3.org/2000/svg', nom);
  for (const [k, v] of Object.entries(attributs || {})) el.setAttribute(k, v);
  return el;
}

function _tbAppliquerVue() {
  const g = document.querySelector('#graph-svg > g');
  const v = _tbVueGraphe;
  if (g) g.setAttribute('transform', 'translate(' + v.px + ',' + v.py + ') scale(' + v.zoom + ')');
  const lbl = document.getElementById('graph-zoom-lbl');
  if (lbl) lbl.textContent = Math.round(v.zoom * 100) + '%';
}

function _tbInfobulle(n) {
  const d = n.data || {}, o = v => (v ? v : '–');
  const lignes = n.type === 'soc' ? ['Forme: ' + (d.forme || ''), 'Pays: ' + (d.pays || ''), 'SIREN: ' + o(d.siren)]
    : n.type === 'ctr' ? ['Type: ' + (d.type || ''), 'Partie: ' + o(d.partie), 'Statut: ' + (d.stat || '')]
      : ['Adversaire: ' + o(d.adv), 'Niveau: ' + (d.niv || ''), 'Statut: ' + (d.stat || '')];
  return html`<strong>${n.fullLabel}</strong>${lignes.map(l => html`<br>${l}`)}`;
}

function buildGraph() {
  const zone = document.getElementById('graph-zone');
  const svg = document.getElementById('graph-svg');
  if (!zone || !svg) return;
  const W = zone.clientWidth || 800, H = zone.clientHeight || 500;
  const cle = _tbGrapheCle(window.DB, W, H);
  const tache = ++_tbGrapheTache;
  if (_tbGrapheCache && _tbGrapheCache.cle === cle) {
    // Rien n'a changé depuis le dernier placement : les mêmes positions, sans recalcul.
    _tbGrapheCache.noeuds.forEach((x) => { x.x = x.x0; x.y = x.y0; });
    _tbDessinerGraphe(_tbGrapheCache, tache);
    return;
  }
  // Placement par tranches d'au plus ~25 ms : la page reste à l'écoute pendant le calcul.
  const e = _tbGraphePlacer(window.DB, W, H);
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
    const r = _tbGrapheFinir(e);
    r.noeuds.forEach((x) => { x.x0 = x.x; x.y0 = x.y; });
    _tbGrapheCache = { cle, noeuds: r.noeuds, liens: r.liens, W, H };
    _tbDessinerGraphe(_tbGrapheCache, tache);
  };
  tranche();
}

// Le dessin, par tranches d'au plus ~25 ms dans un groupe détaché, posé d'un coup à la fin.
function _tbDessinerGraphe(r, tache) {
  const zone = document.getElementById('graph-zone');
  const svg = document.getElementById('graph-svg');
  if (!zone || !svg) return;
  const W = r.W, H = r.H;
  const poser = () => {
    gNodes = r.noeuds; gEdges = r.liens;
    Object.assign(_tbVueGraphe, { zoom: 1, px: 0, py: 0, tire: null, pan: null, W, H });
    svg.setAttribute('viewBox', '0 0 ' + W + ' ' + H);
    zone.removeAttribute('aria-busy');
    _tbAppliquerVue();
    const stats = document.getElementById('graph-stats');
    if (stats) stats.textContent = gNodes.length + ' nœuds · ' + gEdges.length + ' liens';
  };
  if (r.groupe && svg.firstChild === r.groupe && !r.touche) { poser(); return; }
  if (r.groupe && svg.firstChild === r.groupe) {
    // Le même dessin est encore là : le remettre comme neuf (places, survol, contours) sans rien
    // recréer ; des milliers d'éléments refaits à chaque visite bloquaient la page.
    gNodes = r.noeuds; gEdges = r.liens;
    for (const n of r.noeuds) {
      if (n.el.getAttribute('transform') !== 'translate(' + n.x + ',' + n.y + ')') _tbDeplacerNoeud(n);
      if (n.type !== 'soc') { n.cercle.removeAttribute('stroke'); n.cercle.removeAttribute('stroke-width'); }
    }
    _tbSurvol(null);
    for (const n of r.noeuds) if (n.type === 'soc') { n.cercle.setAttribute('stroke', 'rgba(255,255,255,.3)'); n.cercle.setAttribute('stroke-width', 2); }
    r.touche = false;
    poser();
    return;
  }
  zone.setAttribute('aria-busy', 'true');
  const g = _tbSvg('g');
  r.groupe = g;
  const parId = new Map(r.noeuds.map(n => [n.id, n]));
  let k = 0;
  const ligne = (e) => {
    const a = parId.get(e.from), c = parId.get(e.to);
    e.el = _tbSvg('line', { x1: a.x, y1: a.y, x2: c.x, y2: c.y, stroke: 'rgba(160,174,192,.25)', 'stroke-width': 1.5 });
    g.appendChild(e.el);
  };
  const noeud = (n) => {
    const t = TB_GRAPHE_TYPES[n.type];
    const grp = _tbSvg('g', { class: 'g-node', 'data-id': n.id, transform: 'translate(' + n.x + ',' + n.y + ')' });
    n.cercle = _tbSvg('circle', { r: n.r, fill: t.couleur });
    if (n.type === 'soc') { n.cercle.setAttribute('stroke', 'rgba(255,255,255,.3)'); n.cercle.setAttribute('stroke-width', 2); }
    const lettre = _tbSvg('text', { 'text-anchor': 'middle', dy: '.35em', fill: '#fff', 'font-size': t.taille, 'pointer-events': 'none' });
    lettre.textContent = t.lettre;
    const etiquette = _tbSvg('text', { class: 'g-label', 'text-anchor': 'middle', y: n.r + 14, fill: '#e8eaf0', 'font-size': t.etiquette, 'pointer-events': 'none' });
    if (n.type === 'soc') etiquette.setAttribute('font-weight', 'bold');
    etiquette.textContent = n.label;
    grp.append(n.cercle, lettre, etiquette);
    n.el = grp;
    g.appendChild(grp);
  };
  const total = r.liens.length + r.noeuds.length;
  const tranche = () => {
    if (tache !== _tbGrapheTache) return;
    const fin = performance.now() + 25;
    for (; k < total; k++) {
      if ((k & 63) === 0 && performance.now() > fin) { setTimeout(tranche, 0); return; }
      if (k < r.liens.length) ligne(r.liens[k]); else noeud(r.noeuds[k - r.liens.length]);
    }
    svg.replaceChildren(g);
    poser();
  };
  tranche();
}

function _tbNoeudDe(ev) {
  const g = ev.target.closest && ev.target.closest('.g-node');
  return g ? gNodes.find(n => n.id === g.dataset.id) : null;
}
function _tbPoint(ev) {
  const svg = document.getElementById('graph-svg');
  const r = svg.getBoundingClientRect();
  const v = _tbVueGraphe;
  return { x: (ev.clientX - r.left) * (v.W / (r.width || v.W)), y: (ev.clientY - r.top) * (v.H / (r.height || v.H)) };
}
function _tbDeplacerNoeud(n) {
  _tbToucher();
  n.el.setAttribute('transform', 'translate(' + n.x + ',' + n.y + ')');
  for (const e of gEdges) {
    if (e.from === n.id) { e.el.setAttribute('x1', n.x); e.el.setAttribute('y1', n.y); }
    if (e.to === n.id) { e.el.setAttribute('x2', n.x); e.el.setAttribute('y2', n.y); }
  }
}
// Le dessin a changé depuis qu'il a été posé (survol, déplacement, recherche, filtre).
function _tbToucher() { if (_tbGrapheCache) _tbGrapheCache.touche = true; }

function _tbSurvol(n) {
  _tbToucher();
  const voisins = new Set(n ? [n.id] : []);
  if (n) for (const e of gEdges) { if (e.from === n.id) voisins.add(e.to); if (e.to === n.id) voisins.add(e.from); }
  for (const m of gNodes) {
    m.el.style.opacity = !n || voisins.has(m.id) ? '' : '0.15';
    m.cercle.setAttribute('r', n && m === n ? m.r + 3 : m.r);
  }
  for (const e of gEdges) {
    const lie = n && (e.from === n.id || e.to === n.id);
    e.el.setAttribute('stroke', lie ? TB_GRAPHE_TYPES[n.type].couleur : 'rgba(160,174,192,.25)');
    e.el.setAttribute('stroke-width', lie ? 2.5 : 1.5);
    e.el.style.opacity = !n || lie ? '' : '0.05';
  }
  // Un seul halo, posé derrière le nœud survolé : un par nœud doublerait le dessin pour rien.
  const halo = _tbVueGraphe.halo || (_tbVueGraphe.halo = _tbSvg('circle'));
  if (n) {
    halo.setAttribute('r', n.r + 8);
    halo.setAttribute('fill', TB_GRAPHE_TYPES[n.type].halo);
    n.el.insertBefore(halo, n.el.firstChild);
  } else halo.remove();
  const bulle = document.getElementById('graph-tooltip');
  if (bulle) { bulle.hidden = !n; if (n) bulle.innerHTML = html`${_tbInfobulle(n)}`; }
}

// Recherche : les nœuds dont le libellé contient le texte restent nets, entourés de blanc.
function _tbFiltrerRecherche() {
  _tbToucher();
  const q = String((document.getElementById('graph-search') || {}).value || '').toLowerCase();
  const garde = n => !q || n.fullLabel.toLowerCase().includes(q) || n.label.toLowerCase().includes(q);
  for (const n of gNodes) {
    n.el.style.opacity = garde(n) ? '' : '0.1';
    const contour = q && garde(n);
    n.cercle.setAttribute('stroke', contour ? '#fff' : n.type === 'soc' ? 'rgba(255,255,255,.3)' : 'none');
    n.cercle.setAttribute('stroke-width', contour ? 3 : n.type === 'soc' ? 2 : 0);
  }
  const parId = new Map(gNodes.map(n => [n.id, n]));
  for (const e of gEdges) e.el.style.opacity = !q ? '' : garde(parId.get(e.from)) || garde(parId.get(e.to)) ? '0.6' : '0.03';
}

// Filtre de type : les nœuds du type choisi restent nets ; « Tous les types » rend tout net.
function _tbFiltrerType() {
  _tbToucher();
  const type = (document.getElementById('graph-filter-type') || {}).value || '';
  for (const n of gNodes) n.el.style.opacity = !type || n.type === type ? '' : '0.1';
  const parId = new Map(gNodes.map(n => [n.id, n]));
  for (const e of gEdges) e.el.style.opacity = !type ? '' : parId.get(e.from).type === type || parId.get(e.to).type === type ? '0.5' : '0.03';
}

// Interactions, posées une fois pour la vie de la page, sur le graphe dessiné à ce moment.
(function () {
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
  const fin = () => { v.tire = null; v.pan = null; };
  svg.addEventListener('mouseup', fin);
  svg.addEventListener('mouseleave', fin);
  svg.addEventListener('dblclick', ev => {
    const n = _tbNoeudDe(ev);
    if (n && typeof window.showDetailModal === 'function') window.showDetailModal(n.type, n.idx);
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
  const reinit = document.getElementById('graph-reset-zoom');
  if (reinit) reinit.addEventListener('click', () => {
    Object.assign(v, { zoom: 1, px: 0, py: 0 });
    _tbAppliquerVue();
    if (recherche) recherche.value = '';
    _tbFiltrerRecherche();
    if (filtre) filtre.value = '';
    _tbFiltrerType();
  });
})();
