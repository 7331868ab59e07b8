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
