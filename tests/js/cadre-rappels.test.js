// Les rappels quotidiens : rien sur le bureau ; sur le web, une fois par jour, sans les litiges clos
// ni les profils chiffrés, dans les fenêtres de jours voulues.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');

const AUJ = new Date(2026, 4, 12, 10, 0); // mardi 12 mai 2026, heure locale
const J = n => { const d = new Date(2026, 4, 12 + n); return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0'); };

// Les valeurs rendues viennent du contexte vm : ramenées ici avant comparaison.
const ici = v => JSON.parse(JSON.stringify(v));

function base(lit = [], ctr = []) { return JSON.stringify({ soc: [], ctr, lit, cons: [] }); }

function magasin(extra = {}) {
  return {
    quantieme_echeances: JSON.stringify({ v: 1, quand: '2026-05-12T08:00:00Z', echeances: [
      { date: J(3), libelle: 'Conclusions', nature: 'imperatif', dossier: 'Martin', procedure: 'Appel' },
      { date: J(1), libelle: 'Jugement probable', nature: 'indicatif', dossier: 'Martin', procedure: 'Appel' },
      { date: J(-30), libelle: 'Oubli ancien', nature: 'imperatif', dossier: '', procedure: 'P' },
      { date: J(-31), libelle: 'Trop ancien', nature: 'imperatif', dossier: '', procedure: 'P' },
      { date: J(8), libelle: 'Trop loin', nature: 'imperatif', dossier: '', procedure: 'P' },
    ] }),
    'sj-profiles': JSON.stringify([{ id: 'p1', name: 'Cabinet' }, { id: 'p2', name: 'Protégé', pin: 'aes' }]),
    'sjp-p1-data': base([
      { ref: 'LIT-0001', obj: 'Bail', stat: 'Actif', aud: J(1), events: [{ date: J(5), type: 'Audience', desc: 'renvoi' }, { date: J(2), type: 'Jugement' }] },
      { ref: 'LIT-0002', obj: 'Clos', stat: 'Cloture - gagne', aud: J(1), events: [] },
      { ref: 'LIT-0003', obj: 'Clos accent', stat: 'clôturé', aud: J(2) },
      { ref: 'LIT-0004', obj: 'Passé', stat: 'Actif', aud: J(-1) },
    ], [
      { ref: 'CTR-0001', titre: 'Fourniture', stat: 'En cours', fin: J(7) },
      { ref: 'CTR-0002', titre: 'Sans statut', stat: '', fin: J(0) },
      { ref: 'CTR-0003', titre: 'Résilié', stat: 'Résilié', fin: J(1) },
    ]),
    'sjp-p2-data': JSON.stringify({ enc: 1, iv: 'AAAA', ct: 'BBBB' }),
    ...extra,
  };
}

test('collecter : fenêtres, statuts clos et bases chiffrées', () => {
  const ctx = charger(['pages/rappels.js'], { globals: { ordalisNatif: {} } });
  const m = magasin();
  const el = ctx.OrdalisRappels.collecter(k => (k in m ? m[k] : null), AUJ);
  const vus = ici(el).map(e => `${e.genre}:${e.date}:${e.titre}`);
  assert.deepEqual(vus, [
    `echeance:${J(-30)}:Oubli ancien`,
    `contrat:${J(0)}:Fin du contrat : Sans statut`,
    `audience:${J(1)}:Audience : Bail`,
    `echeance:${J(3)}:Conclusions`,
    `audience:${J(5)}:Audience : Bail`,
    `contrat:${J(7)}:Fin du contrat : Fourniture`,
  ]);
  assert.equal(el[2].lien, 'diligences.html#pf=p1&lit=LIT-0001');
  assert.equal(el[1].lien, 'diligences.html#pf=p1&ctr=CTR-0002');
});

test('une base chiffrée est sautée, même quand elle porterait des registres', () => {
  const ctx = charger(['pages/rappels.js'], { globals: { ordalisNatif: {} } });
  const m = magasin({ 'sj-profiles': JSON.stringify([{ id: 'p2' }]),
    'sjp-p2-data': JSON.stringify({ enc: 1, iv: 'x', ct: 'y', lit: [{ ref: 'L', stat: 'Actif', aud: J(1) }] }),
    quantieme_echeances: null });
  assert.deepEqual(ici(ctx.OrdalisRappels.collecter(k => m[k] ?? null, AUJ)), []);
});

test('des valeurs illisibles ou mal formées ne cassent rien', () => {
  const ctx = charger(['pages/rappels.js'], { globals: { ordalisNatif: {} } });
  const m = { quantieme_echeances: '{pas du json', 'sj-profiles': '[{"id":"p1"},null,{"id":3}]', 'sjp-p1-data': '{"lit":"x","ctr":[null,{"fin":"2026-13-40"}]}' };
  assert.deepEqual(ici(ctx.OrdalisRappels.collecter(k => m[k] ?? null, AUJ)), []);
});

function webAvec(stockage, permission = 'granted') {
  const crees = [];
  function Notification(titre, options) { crees.push({ titre, ...options }); }
  Notification.permission = permission;
  const minuteries = [];
  const ctx = charger(['pages/rappels.js'], {
    stockage,
    globals: { Notification, document: {}, focus() {},
      setTimeout: (f, ms) => { minuteries.push(['timeout', ms]); return 0; },
      setInterval: (f, ms) => { minuteries.push(['interval', ms]); return 0; } },
  });
  return { ctx, crees, minuteries };
}

test('bureau : aucune minuterie, aucune notification', () => {
  const crees = [];
  function Notification(t) { crees.push(t); }
  Notification.permission = 'granted';
  const minuteries = [];
  const ctx = charger(['pages/rappels.js'], {
    stockage: { ...magasin(), ordalis_rappels: '1' },
    globals: { ordalisNatif: { invoke() {} }, Notification, document: {},
      setTimeout: () => minuteries.push(1), setInterval: () => minuteries.push(1) },
  });
  assert.equal(minuteries.length, 0);
  assert.equal(ctx.OrdalisRappels.verifier(AUJ), false);
  assert.equal(crees.length, 0);
});

test('web : vérifie à 2,5 s puis toutes les 30 min, une notification par jour', () => {
  const { ctx, crees, minuteries } = webAvec({ ...magasin(), ordalis_rappels: '1' });
  assert.deepEqual(ici(minuteries), [['timeout', 2500], ['interval', 1800000]]);
  assert.equal(ctx.OrdalisRappels.verifier(AUJ), true);
  assert.equal(crees.length, 1);
  assert.match(crees[0].titre, /^Ordalis — 6 rappels/);
  assert.match(crees[0].body, /En retard de 30 j : Oubli ancien/);
  assert.match(crees[0].body, /… et 2 autres$/);
  assert.equal(ctx.localStorage.getItem('ordalis_rappel_jour'), '2026-05-12');
  assert.equal(ctx.OrdalisRappels.verifier(new Date(2026, 4, 12, 23, 59)), false, 'même jour');
  assert.equal(crees.length, 1);
  assert.equal(ctx.OrdalisRappels.verifier(new Date(2026, 4, 13, 0, 1)), true, 'lendemain');
});

const REFUS = [
  ['rappels éteints', { ordalis_rappels: '0' }, 'granted'],
  ['rappels jamais allumés', {}, 'granted'],
  ['permission refusée', { ordalis_rappels: '1' }, 'denied'],
  ['permission pas encore demandée', { ordalis_rappels: '1' }, 'default'],
];
for (const [pourquoi, cles, permission] of REFUS) {
  test(`web : rien quand ${pourquoi}`, () => {
    const { ctx, crees } = webAvec({ ...magasin(), ...cles }, permission);
    assert.equal(ctx.OrdalisRappels.verifier(AUJ), false);
    assert.equal(crees.length, 0);
  });
}

test('web : seules des lignes « indicatif » ne donnent rien, et le jour reste libre', () => {
  const { ctx, crees } = webAvec({ ordalis_rappels: '1', quantieme_echeances: JSON.stringify({ v: 1, echeances: [
    { date: J(1), libelle: 'Estimation', nature: 'indicatif' }] }) });
  assert.equal(ctx.OrdalisRappels.verifier(AUJ), false);
  assert.equal(crees.length, 0);
  assert.equal(ctx.localStorage.getItem('ordalis_rappel_jour'), null);
});
