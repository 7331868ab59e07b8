// Graphe des relations et vue 360° de Zezevovovo.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { pageTableau, egal } = require('./diligences-tableau-commun');


test('graphe : une société et deux contrats, placés de part et d’autre, deux liens', () => {
  const w = pageTableau();
  const db = { soc: [{ ref: 'SOC-1', nom: 'Nova' }], ctr: [{ ref: 'CTR-0001', soc: 'SOC-1' }, { ref: 'CTR-0002', soc: 'SOC-1' }], lit: [] };
  const r = w.tbGrapheConstruire(db, 800, 500, 0);
  egal(r.noeuds.map((n) => n.id), ['s0', 'c0', 'c1']);
  egal(r.liens, [{ from: 's0', to: 'c0' }, { from: 's0', to: 'c1' }]);
  const [s, c0, c1] = r.noeuds;
  egal([s.x, s.y], [400, 100], 'la première société en haut du cercle');
  assert.ok(Math.abs(c0.x - (s.x + 65)) < 1e-9 && Math.abs(c0.y - s.y) < 1e-9, 'angle 0');
  assert.ok(Math.abs(c1.x - (s.x - 65)) < 1e-9 && Math.abs(c1.y - s.y) < 1e-9, 'angle π');
});

test('graphe : disposition sans hasard, bornée à la zone, liens contrat → litige', () => {
  const w = pageTableau();
  const db = { soc: [{ ref: 'SOC-1', nom: 'Nova' }, { ref: 'SOC-2', nom: 'Zeta' }],
    ctr: [{ ref: 'CTR-0001', soc: 'Nova' }, { ref: 'CTR-0002', soc: 'Inconnue' }],
    lit: [{ ref: 'LIT-0001', adv: 'Zeta', ctr: 'CTR-0001' }, { ref: 'LIT-0002', adv: 'zeta sas' }] };
  const a = w.tbGrapheConstruire(db, 640, 400), b = w.tbGrapheConstruire(db, 640, 400);
  egal(a.noeuds.map((n) => [n.x, n.y]), JSON.parse(JSON.stringify(b.noeuds.map((n) => [n.x, n.y]))));
  assert.ok(a.noeuds.every((n) => n.x >= n.r + 10 && n.x <= 640 - n.r - 10 && n.y >= n.r + 10 && n.y <= 400 - n.r - 10));
  egal(a.liens, [{ from: 's0', to: 'c0' }, { from: 'c0', to: 'l0' }, { from: 's1', to: 'l0' }], 'nom exact seulement pour l’adversaire');
  egal(w.tbGrapheConstruire({}, 800, 500).noeuds, []);
});

// Une passe de répulsion sur toutes les paires, dans l'ordre des nœuds.
function repulsionParPaires(X, Y, R) {
  for (let i = 0; i < X.length; i++) {
    for (let j = i + 1; j < X.length; j++) {
      const dx = X[j] - X[i], dy = Y[j] - Y[i], m = (R[i] + R[j]) * 3, d2 = dx * dx + dy * dy;
      if (d2 < m * m) {
        const d = Math.sqrt(d2) || 1, f = (m - d) * 0.05, ux = d2 ? dx / d : 0, uy = d2 ? dy / d : 0;
        X[j] += ux * f; Y[j] += uy * f; X[i] -= ux * f; Y[i] -= uy * f;
      }
    }
  }
}

test('graphe : la grille voit chaque paire à portée, même à cheval sur des cases ou hors de la zone', () => {
  const w = pageTableau();
  // Des paires isolées (à plus de 300 px les unes des autres) qui se chevauchent chacune : l'ordre de
  // visite n'y change rien, une passe doit donner exactement le calcul de toutes les paires.
  const soc = Array.from({ length: 6 }, (_, i) => ({ ref: 'SOC-' + i, nom: 'Société ' + i }));
  const ctr = Array.from({ length: 12 }, (_, i) => ({ ref: 'CTR-' + i, soc: 'Aucune' }));
  const lit = Array.from({ length: 30 }, (_, i) => ({ ref: 'LIT-' + i, adv: 'Personne' }));
  const e = w.sjInterne._tbGraphePlacer({ soc, ctr, lit }, 2400, 1500);
  const n = e.X.length;
  // Chaque nœud k < n/2 forme une paire avec k + n/2, décalée presque à la portée ((ri + rj)·3).
  for (let k = 0; k < n / 2; k++) {
    const l = k + n / 2, cx = 39.5 + (k % 6) * 320 + (k % 4) * 0.25, cy = -30 + Math.floor(k / 6) * 320;
    const portee = (e.R[k] + e.R[l]) * 3, angle = k * 0.7;
    e.X[k] = cx; e.Y[k] = cy;
    e.X[l] = cx + Math.cos(angle) * portee * 0.97; e.Y[l] = cy + Math.sin(angle) * portee * 0.97;
  }
  e.A = new Int32Array(0); e.B = new Int32Array(0);
  const X = Float64Array.from(e.X), Y = Float64Array.from(e.Y);
  w.sjInterne._tbGrapheAvancer(e, 1);
  repulsionParPaires(X, Y, e.R);
  for (let k = 0; k < n; k++) {
    X[k] = Math.min(Math.max(X[k], e.R[k] + 10), 2400 - e.R[k] - 10);
    Y[k] = Math.min(Math.max(Y[k], e.R[k] + 10), 1500 - e.R[k] - 10);
  }
  egal(Array.from(e.X), Array.from(X));
  egal(Array.from(e.Y), Array.from(Y));
});

test('graphe : placement par tranches identique au placement d’un coup', () => {
  const w = pageTableau();
  const soc = Array.from({ length: 12 }, (_, i) => ({ ref: 'SOC-' + i, nom: 'Société ' + i }));
  const ctr = Array.from({ length: 90 }, (_, i) => ({ ref: 'CTR-' + i, soc: i % 5 ? 'Société ' + (i % 12) : 'Inconnue' }));
  const lit = Array.from({ length: 300 }, (_, i) => ({ ref: 'LIT-' + i, adv: i % 3 ? 'Société ' + (i % 12) : 'Autre ' + i, ctr: i % 4 ? '' : 'CTR-' + (i % 90) }));
  const d = w.tbGrapheConstruire({ soc, ctr, lit }, 520, 340, 40);
  // Une horloge qui avance à chaque lecture : des tranches de quelques nœuds.
  const e = w.sjInterne._tbGraphePlacer({ soc, ctr, lit }, 520, 340);
  let horloge = 0, tranches = 0;
  w.performance = { now: () => horloge++ };
  while (!w.sjInterne._tbGrapheAvancer(e, 40, horloge + 7)) tranches++;
  assert.ok(tranches > 40, 'coupé en tranches');
  egal(d.noeuds.map((x) => x.x), Array.from(e.X));
  egal(d.noeuds.map((x) => x.y), Array.from(e.Y));
});

test('vue 360° : noms aplatis, étiquettes, contrats liés et consultations', () => {
  const w = pageTableau();
  w.sjNomPlat = (t) => String(t || '').toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/\b(sas|sarl|sa)\b/g, '').replace(/[^a-z0-9]+/g, ' ').trim();
  const db = { soc: [{ ref: 'SOC-1', nom: 'Atelier Nova' }],
    ctr: [{ ref: 'CTR-0001', soc: 'SOC-1' }, { ref: 'CTR-0002', partie: 'ATELIER NOVA SAS' }, { ref: 'CTR-0003', tags: ['Atelier Nova'] }, { ref: 'CTR-0004', partie: 'Autre' }],
    lit: [{ ref: 'LIT-0001', ctr: 'CTR-0001', risque: '100' }, { ref: 'LIT-0002', adv: 'atelier nova sas', risque: '50.5' }, { ref: 'LIT-0003', adv: 'Zeta', risque: '999' }],
    cons: [{ obj: 'Q', dem: 'Mme Durand (Atelier Nova)' }, { obj: 'R', dem: 'Zeta' }] };
  const v = w.tbVue360(db, 0);
  egal(v.ctr.map((c) => c.x.ref), ['CTR-0001', 'CTR-0002', 'CTR-0003']);
  egal(v.lit.map((l) => l.x.ref), ['LIT-0001', 'LIT-0002']);
  egal(v.cons.map((c) => c.x.obj), ['Q']);
  assert.equal(v.risque, 150.5);
  assert.equal(w.tbVue360(db, 5), null);
});

// Étiquettes lisibles : nœuds de 10 unités de rayon sur une ligne, libellé de 8 caractères (largeur
// 8 × 12 × 0,6 + 4 = 61,6 px à l'écran, quel que soit le zoom).
test('graphe : étiquettes posées dans la vue, par rang, sans chevauchement, au plus le maximum', () => {
  const w = pageTableau();
  const ligne = (type, n, pas, y = 100) => Array.from({ length: n }, (_, i) => ({ id: type[0] + i, type, label: type.toUpperCase() + '-' + String(i).padStart(4, '0'), x: 40 + i * pas, y, r: 10 }));
  const ids = (noeuds, vue, rang, max) => w.sjInterne._tbGrapheEtiquettes(noeuds, { px: 0, py: 0, W: 800, H: 500, ...vue }, rang, max).map((n) => n.id);
  const serres = ligne('lit', 20, 30);
  const cas = [
    ['à 100 %, un nom sur trois tient entre ses voisins', serres, { zoom: 1 }, undefined, undefined, ['l0', 'l3', 'l6', 'l9', 'l12', 'l15', 'l18']],
    ['à 300 %, les nœuds s’écartent : tous ceux de la vue', serres, { zoom: 3 }, undefined, undefined, ['l0', 'l1', 'l2', 'l3', 'l4', 'l5', 'l6', 'l7']],
    ['déplacé : ceux qui entrent dans la vue, même à moitié', serres, { zoom: 3, px: -900 }, undefined, undefined, ['l9', 'l10', 'l11', 'l12', 'l13', 'l14', 'l15', 'l16', 'l17']],
    ['une étiquette sous le bas de la vue ne compte pas', serres, { zoom: 1, H: 110 }, undefined, undefined, []],
    ['au même endroit, la société passe avant, puis le contrat', [...ligne('lit', 3, 100), ...ligne('ctr', 3, 100), ...ligne('soc', 2, 100)], { zoom: 1 }, undefined, undefined, ['s0', 's1', 'c2']],
    ['le rang donné prime ; négatif, jamais', serres, { zoom: 1 }, (n) => (n.id === 'l1' ? 0 : n.id === 'l0' ? -1 : 3), undefined, ['l1', 'l4', 'l7', 'l10', 'l13', 'l16', 'l19']],
    ['au plus le maximum, dans l’ordre', serres, { zoom: 3 }, undefined, 4, ['l0', 'l1', 'l2', 'l3']],
  ];
  for (const [quoi, noeuds, vue, rang, max, attendu] of cas) egal(ids(noeuds, vue, rang, max), attendu, quoi);
});

test('graphe : la lettre du type, tracée, tient dans son cercle', () => {
  const w = pageTableau();
  for (const [type, r] of [['soc', 22], ['ctr', 11], ['lit', 13]]) {
    const d = w.sjInterne._tbLettre(type, 300, 200);
    // Points absolus (M et A) : le début et la fin de chaque trait de la lettre.
    const points = [...d.matchAll(/M([-\d.]+) ([-\d.]+)|A(?:[-\d.]+ ){5}([-\d.]+) ([-\d.]+)/g)].map((m) => [Number(m[1] || m[3]), Number(m[2] || m[4])]);
    assert.ok(points.length >= 1 && points.every(([x, y]) => Number.isFinite(x) && Number.isFinite(y)), d);
    for (const [x, y] of points) assert.ok(Math.hypot(x - 300, y - 200) < r * 0.6, type + ' : ' + d);
  }
});

// Le nœud sous le pointeur : le cercle, son contour compris (société : 1 de plus ; contour de
// recherche : 1,5) ; là où deux cercles se chevauchent, le dernier peint (le plus loin dans l'ordre).
test('graphe : le nœud touché, le fond, le nœud du dessus là où deux se chevauchent', () => {
  const w = pageTableau();
  const n = (id, type, x, y, r, contour = false) => ({ id, type, x, y, r, contour });
  const noeuds = [n('s0', 'soc', 100, 100, 22), n('c0', 'ctr', 118, 100, 11), n('l0', 'lit', 300, 40, 13),
    n('l1', 'lit', 39.5, 200, 13), n('l2', 'lit', 52, 200, 13), n('c1', 'ctr', 500, 300, 11, true), n('c2', 'ctr', -30, -30, 11)];
  const g = w.sjInterne._tbGrapheGrille(noeuds);
  const touche = (x, y) => { const m = w.sjInterne._tbGrapheToucher(g, x, y); return m ? m.id : null; };
  const cas = [
    ['au centre', 300, 40, 'l0'], ['au bord du cercle', 313, 40, 'l0'], ['juste dehors', 313.5, 40, null],
    ['le fond', 200, 200, null], ['loin de tout', 5000, -5000, null],
    ['société seule', 80, 100, 's0'], ['contour de la société', 77, 100, 's0'], ['au-delà du contour', 76.5, 100, null],
    ['contrat peint sur la société', 118, 100, 'c0'], ['bord du contrat dans la société', 128.5, 100, 'c0'], ['société autour', 95, 90, 's0'],
    ['deux litiges à cheval sur deux cases : le second', 45, 200, 'l2'], ['le premier hors du second', 30, 200, 'l1'],
    ['contour de recherche', 512.4, 300, 'c1'], ['au-delà', 512.6, 300, null], ['hors de la zone', -30, -25, 'c2'],
  ];
  for (const [quoi, x, y, attendu] of cas) assert.equal(touche(x, y), attendu, quoi);
});
