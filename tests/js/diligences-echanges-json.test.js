// JSON backup and import of Zezevovovo: tolerant reading, the import decision, appending a batch,
// restoring a backup (validated before anything changes) and the backup's shape.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerEchanges } = require('./diligences-echanges-commun');
const { egal } = require('./diligences-charger');

// Values made inside the page's context belong to another realm: compare their JSON form.

const MSG_AUCUN = 'aucun JSON lisible : collez toute la réponse de l’IA';

test('sjLireJSON lit une réponse d’IA telle que collée', () => {
  const { ctx } = chargerEchanges();
  const cas = [ // texte, attendu (JSON) ou null pour l'erreur
    ['Voici :\n```JSON\n{"soc":[{"nom":"A"}]}\n```\nBonne journée', { soc: [{ nom: 'A' }] }],
    ['Résultat : {"ctr":[{"titre":"T"}]} fin.', { ctr: [{ titre: 'T' }] }],
    ['\uFEFF[{"obj":"Q","dem":""}]', [{ obj: 'Q', dem: '' }]],
    ['```\n[1,2]\n``` puis ```json\n{"x":1}\n```', [1, 2]],
    ['  {"a":"}"}  ', { a: '}' }],
    ['rien', null],
    ['fin] puis [début', null],
    ['', null],
  ];
  for (const [texte, attendu] of cas) {
    if (attendu === null) assert.throws(() => ctx.sjLireJSON(texte), { message: MSG_AUCUN }, texte);
    else egal(ctx.sjLireJSON(texte), attendu, texte);
  }
});

test('sjTypeDeListe suit la présence des champs du premier objet', () => {
  const { ctx } = chargerEchanges();
  const cas = [
    [[{ obj: 'Q', dem: '' }], 'cons'],
    [[null, 3, { obj: 'Litige' }], 'lit'],
    [[{ adv: 'X' }], 'lit'],
    [[{ partie: 'P' }], 'ctr'],
    [[{ titre: 'T', nom: 'N' }], 'ctr'],
    [[{ siren: '123' }], 'soc'],
    [[{ x: 1 }], undefined],
    [[], undefined],
  ];
  for (const [liste, type] of cas) assert.equal(ctx.sjTypeDeListe(liste), type, JSON.stringify(liste));
});

test('la décision d’import rend le mode et le résumé, ou le message exact', () => {
  const { ctx } = chargerEchanges();
  const erreurs = [
    [{ soc: [] }, 'aucune donnée à importer'],
    [{ soc: [null, 'x'] }, 'société n° 1 : une fiche (objet) est attendue, pas null ; rien n’a été importé'],
    [{}, 'ni sauvegarde Zezevovovo, ni données de sociétés, contrats ou litiges'],
    [42, 'format non reconnu'],
    ['texte', 'format non reconnu'],
    [null, 'format non reconnu'],
    [[{ x: 1 }], 'liste non reconnue (ni sociétés, ni contrats, ni litiges)'],
    [{ db: true }, 'sauvegarde illisible : « db » n’est pas un objet'],
    [{ db: [1] }, 'sauvegarde illisible : « db » n’est pas un objet'],
    [{ db: { lit: 'x' } }, 'sauvegarde illisible : « lit » n’est pas une liste'],
  ];
  for (const [valeur, message] of erreurs) {
    assert.throws(() => ctx.sjDeciderImport(valeur), { message }, JSON.stringify(valeur));
  }
  const ajout = ctx.sjDeciderImport({ soc: [{ nom: 'A' }], ctr: [{ titre: 'T' }], cons: [{ obj: 'Q' }] });
  assert.equal(ajout.mode, 'ajouter');
  assert.equal(ajout.resume, '📂 réponse — 1 société(s), 1 contrat(s), 0 litige(s), 1 consultation(s) seront ajoutés à vos données, numérotés à la suite des vôtres.');
  assert.equal(ctx.sjDeciderImport([{ titre: 'T' }], 'réponse collée').resume,
    '📂 réponse collée — 0 société(s), 1 contrat(s), 0 litige(s) seront ajoutés à vos données, numérotés à la suite des vôtres.');
  const rest = ctx.sjDeciderImport({ db: { soc: [{}, {}], lit: [{ obj: 'L' }] } }, 'sauvegarde.json');
  assert.equal(rest.mode, 'remplacer');
  assert.equal(rest.resume, '📂 sauvegarde.json — sauvegarde : 2 société(s), 0 contrat(s), 1 litige(s). Vos données actuelles seront remplacées.');
});

test('un lot ajouté est renuméroté à la suite et ses liens internes suivent', () => {
  const soc = [1, 2, 3, 4, 5].map((n) => ({ ref: 'SOC-' + n, nom: 'S' + n }));
  const { ctx } = chargerEchanges({ db: { soc, ctr: [], lit: [], cons: [] }, cnt: { s: 6, c: 1, l: 1, k: 1 } });
  const n = ctx.sjAjouterLot({
    soc: [{ ref: 'SOC-001', nom: 'A' }, { ref: 'SOC-002', nom: 'B', stat: '' }],
    ctr: [{ ref: 'CTR-001', titre: 'T', soc: 'SOC-002' }, { titre: 'U', soc: 'Autre société' }],
    lit: [{ obj: 'L', ctr: 'CTR-001', niv: '', tags: 'impayé; BTP,', analyse: 'x', events: 'non' }],
    cons: [{ obj: 'Q', dem: 'D' }],
  });
  assert.equal(n, 6);
  const db = ctx.DB;
  egal(db.soc.slice(5).map((s) => [s.ref, s.nom, s.pays, s.stat]), [['SOC-6', 'A', 'France', 'Active'], ['SOC-7', 'B', 'France', 'Active']]);
  egal(db.ctr.map((c) => [c.ref, c.soc, c.stat]), [['CTR-0001', 'SOC-7', 'En cours'], ['CTR-0002', 'Autre société', 'En cours']]);
  const l = db.lit[0];
  egal([l.ref, l.ctr, l.niv, l.stat], ['LIT-0001', 'CTR-0001', 'Modere', 'Actif']);
  egal([...l.tags], ['impayé', 'BTP']);
  egal([[...l.events], [...l.checks], 'analyse' in l], [[], [], false]);
  egal([db.cons[0].ref, db.cons[0].pri, db.cons[0].stat], ['CONS-0001', 'Normale', 'En cours']);
  egal({ ...ctx.CNT }, { s: 8, c: 3, l: 2, k: 2 });
});

test('une clé « __proto__ » dans un fichier ne change le prototype d’aucun enregistrement', () => {
  const { ctx } = chargerEchanges();
  const valeur = ctx.sjLireJSON('{"soc":[{"nom":"A","__proto__":{"piege":1}}]}');
  ctx.sjAjouterLot(ctx.sjDeciderImport(valeur).lot);
  const rec = ctx.DB.soc[0];
  assert.equal(rec.piege, undefined);
  assert.equal(Object.getPrototypeOf(Object.getPrototypeOf(rec)), null);
});

test('sjRefSure garde les références ordinaires et écarte les autres', () => {
  const { ctx } = chargerEchanges();
  const gardees = ['LIT-0042', 'LTG-007', 'Dossier 7 bis', 'SOC-1', 'A&B/2026.1', 'Réf_É 12'];
  for (const r of gardees) assert.equal(ctx.sjRefSure(r), r);
  assert.equal(ctx.sjRefSure('  CTR-0001 '), 'CTR-0001');
  assert.equal(ctx.sjRefSure(7), '7');
  const ecartees = ["X');open('https://e.x", 'A"B', 'LIT-99999999999999999999', 'a;b', '<b>', 'x'.repeat(61), '', null, {}, 'a\nb'];
  for (const r of ecartees) assert.equal(ctx.sjRefSure(r), '', String(r));
});

function sauvegarde() {
  return {
    db: {
      soc: [{ ref: 'SOC-1', nom: 'Alpha' }],
      ctr: [{ ref: 'CTR-0001', titre: 'Bail' }],
      lit: [{ ref: 'LIT-0003', obj: 'Impayé', events: [{ date: '2026-01-02', attachments: [{ id: 'pj-1-aaaaaa', name: 'e.pdf', data: 'data:application/pdf;base64,QQ==' }] }],
        attachments: [{ id: 'pj-2-bbbbbb', name: 'l.pdf', data: 'data:application/pdf;base64,Qg==' }, { id: 'pj-3-cccccc', name: 'sans.pdf' }] }],
      modeles: [{ nom: 'Relance' }],
    },
    pins: ['LIT-0003'],
    exported: '2026-03-01T10:00:00.000Z',
  };
}

test('une sauvegarde restaurée remplace la base, les compteurs et les épingles', async () => {
  const ranges = [];
  const { ctx } = chargerEchanges({ db: { soc: [{ ref: 'SOC-9', nom: 'Ancienne' }], ctr: [], lit: [], cons: [] }, pins: ['LIT-0001'] },
    { remplacer: { pjStash: (liste) => { liste.forEach((pj) => { ranges.push(pj.id); delete pj.data; }); return Promise.resolve(true); } } });
  const decision = ctx.sjDeciderImport(sauvegarde(), 'fichier');
  assert.ok(await ctx.sjRestaurerSauvegarde(decision.sauvegarde));
  // Sans compteurs dans le fichier, les litiges repartent de 100.
  egal({ ...ctx.CNT }, { s: 2, c: 2, l: 100, k: 1 });
  egal(ctx.DB.soc.map((s) => s.nom), ['Alpha']);
  egal(ctx.DB.cons.length, 0);
  assert.equal(ctx.DB.modeles[0].nom, 'Relance');
  egal(JSON.parse(ctx.localStorage.getItem('sjp-p1-pins')), ['LIT-0003']);
  // Les pièces qui apportent leur contenu sont rangées sous un identifiant neuf ; les autres gardent le leur.
  const pieces = ctx.DB.lit[0].attachments.concat(ctx.DB.lit[0].events[0].attachments);
  assert.equal(ranges.length, 3);
  assert.ok(pieces.every((pj) => !('data' in pj)));
  assert.equal(pieces[1].id, 'pj-3-cccccc');
  for (const pj of [pieces[0], pieces[2]]) {
    assert.match(pj.id, /^pj-\d+-[0-9a-z]{6}$/);
    assert.ok(!['pj-1-aaaaaa', 'pj-2-bbbbbb'].includes(pj.id));
  }
  const stocke = JSON.parse(ctx.localStorage.getItem('sjp-p1-data'));
  assert.equal(stocke.soc[0].nom, 'Alpha');
});

test('une sauvegarde abîmée est remise en forme avant de remplacer quoi que ce soit', async () => {
  const { ctx } = chargerEchanges();
  const v = {
    db: { soc: [{ ref: "X');open('https://e.x", nom: 'A' }], lit: [{ obj: 'L', events: null, checks: null, tags: 'a, b' }], ctr: undefined },
    cnt: { s: '50', c: 0, l: 'abc', k: -3 },
    pins: 'LIT-1',
  };
  const { sauvegarde: s } = ctx.sjDeciderImport(v);
  egal({ ...s.cnt }, { s: 50, c: 1, l: 100, k: 1 });
  assert.equal(s.pins, null);
  assert.ok(await ctx.sjRestaurerSauvegarde(s));
  egal(ctx.DB.soc.map((x) => [x.ref, x.nom]), [['SOC-50', 'A']]);
  egal([ctx.DB.ctr.length, ctx.DB.cons.length], [0, 0]);
  const l = ctx.DB.lit[0];
  egal([[...l.events], [...l.checks], [...l.tags]], [[], [], ['a', 'b']]);
});

test('un fichier refusé ne change rien : pas d’import en attente, message en français', () => {
  const avant = { soc: [{ ref: 'SOC-1', nom: 'Gardée' }], ctr: [], lit: [], cons: [] };
  const { ctx, messages } = chargerEchanges({ db: avant });
  ctx.sjInterne._pendingImport = { mode: 'ajouter', lot: { soc: [{ nom: 'x' }] } };
  assert.equal(ctx.sjInterne._processImportPayload({ db: 'oui' }, 'f.json'), false);
  assert.equal(ctx.sjInterne._pendingImport, null);
  egal(messages, [['JSON invalide : sauvegarde illisible : « db » n’est pas un objet', 'err']]);
  egal(JSON.parse(JSON.stringify(ctx.DB)), avant);
});

test('confirmer un ajout enregistre, annonce le nombre ajouté ; un second clic ne refait rien', async () => {
  const { ctx, messages } = chargerEchanges();
  // Les listes des registres sont redessinées ; l'accueil, qui n'est pas à l'écran, ne l'est pas.
  const dessins = [];
  for (const nom of ['renderDash', 'renderSoc', 'renderCtr', 'renderLit', 'renderCons']) ctx[nom] = () => dessins.push(nom);
  assert.equal(ctx.sjInterne._processImportPayload([{ titre: 'A' }, { titre: 'B' }]), true);
  assert.equal(await ctx.sjInterne.sjConfirmerImport(), true);
  assert.equal(await ctx.sjInterne.sjConfirmerImport(), false);
  egal(dessins, ['renderSoc', 'renderCtr', 'renderLit', 'renderCons']);
  egal(ctx.DB.ctr.map((c) => c.ref), ['CTR-0001', 'CTR-0002']);
  egal(messages, [['✓ 2 élément(s) ajouté(s) à vos données. Relisez-les', 'ok']]);
  assert.equal(JSON.parse(ctx.localStorage.getItem('sjp-p1-data')).ctr.length, 2);
});

test('un enregistrement refusé après un ajout n’annonce aucune réussite', async () => {
  const { ctx, messages } = chargerEchanges({}, { persist: () => false });
  ctx.sjInterne._processImportPayload({ soc: [{ nom: 'A' }] });
  assert.equal(await ctx.sjInterne.sjConfirmerImport(), false);
  egal(messages, []);
});

test('confirmer une restauration annonce les nombres 250 ms plus tard', async (t) => {
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const { ctx, messages } = chargerEchanges({}, { globals: { setTimeout } });
  let page = '';
  ctx.goPage = (p) => { page = p; };
  ctx.sjInterne._processImportPayload(sauvegarde(), 'f.json');
  await ctx.sjInterne.sjConfirmerImport();
  assert.equal(page, 'dashboard');
  egal(messages, []);
  t.mock.timers.tick(250);
  egal(messages, [['✓ Import réussi — 1 soc · 1 ctr · 1 lit', 'ok']]);
});

test('le contenu d’une sauvegarde a exactement db, cnt, pins et exported', () => {
  const { ctx } = chargerEchanges();
  const c = ctx.sjContenuSauvegarde({ soc: [] }, { s: 1 }, null, new Date(Date.UTC(2026, 2, 5, 23, 30)));
  egal(Object.keys(c), ['db', 'cnt', 'pins', 'exported']);
  egal([...c.pins], []);
  assert.equal(c.exported, '2026-03-05T23:30:00.000Z');
});
