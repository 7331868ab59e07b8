// Propriétés des portes d'import de Zezevovovo sur des entrées tirées au hasard : réponse d'IA, lot
// ou sauvegarde JSON, CSV. Jamais d'exception imprévue ; un refus ne change rien et parle français ;
// ce qui est accepté a ses champs du bon type, sans texte plus long que l'entrée ; une sauvegarde
// exportée se réimporte à l'identique.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerEchanges } = require('./diligences-echanges-commun');
const { fc, verifier, refusFrancais, textes, json } = require('./proprietes-imports');

const MSG_AUCUN = 'aucun JSON lisible : collez toute la réponse de l’IA';
const CHAMPS = {
  soc: ['ref', 'nom', 'forme', 'siren', 'pays', 'adresse', 'capital', 'stat', 'notes', 'tags'],
  ctr: ['ref', 'titre', 'type', 'partie', 'soc', 'debut', 'fin', 'val', 'stat', 'notes', 'tags', 'tacite'],
  lit: ['ref', 'obj', 'adv', 'jur', 'rg', 'aud', 'aud_heure', 'niv', 'stat', 'risque', 'date', 'date_dec', 'ctr',
    'notes', 'tags', 'events', 'checks', 'taux'],
  cons: ['ref', 'obj', 'dem', 'pri', 'date', 'desc', 'stat', 'tags'],
};
const TEXTES = { soc: ['nom', 'forme', 'siren', 'pays', 'adresse', 'capital', 'notes'], ctr: ['titre', 'type', 'partie', 'val', 'notes'],
  lit: ['obj', 'adv', 'jur', 'rg', 'risque', 'notes'], cons: ['obj', 'dem', 'desc'] };
const DATES = { ctr: ['debut', 'fin'], lit: ['date', 'date_dec', 'aud'], cons: ['date'] };

// Une valeur de champ comme un fichier ou une IA peut en donner, pièges compris.
const valeur = fc.oneof(
  fc.string(), fc.constantFrom('2026-03-02', '2026-02-30', '31/12/2026', '', '<img src=x onerror=alert(1)>', '12:30', 'oui'),
  fc.integer(), fc.double(), fc.boolean(), fc.constant(null), fc.array(fc.string(), { maxLength: 3 }),
  fc.dictionary(fc.string(), fc.string(), { maxKeys: 2 }));
const fiche = (r) => fc.dictionary(fc.constantFrom(...CHAMPS[r], '__proto__', 'autre'), valeur, { maxKeys: 6 });
const registres = fc.record({ soc: fc.array(fiche('soc'), { maxLength: 3 }), ctr: fc.array(fiche('ctr'), { maxLength: 3 }),
  lit: fc.array(fiche('lit'), { maxLength: 3 }), cons: fc.array(fiche('cons'), { maxLength: 3 }) }, { requiredKeys: [] });
const sauvegarde = fc.record({ db: registres, cnt: fc.dictionary(fc.constantFrom('s', 'c', 'l', 'k'), valeur),
  pins: fc.array(valeur, { maxLength: 3 }) }, { requiredKeys: ['db'] });
// Ce qu'on colle : du texte quelconque, ou un JSON entouré comme une IA l'écrit.
const reponse = fc.oneof(
  fc.string(), fc.jsonValue().map((v) => JSON.stringify(v)),
  fc.tuple(fc.oneof(registres, sauvegarde, fc.array(fiche('lit'))), fc.constantFrom('', 'Voici :\n```json\n', '\uFEFF'),
    fc.constantFrom('', '\n```\nBonne journée', ' fin.')).map(([v, a, b]) => a + JSON.stringify(v) + b));

// Zezevovovo se charge une fois par essai : chaque tirage remet la base, les compteurs et le stockage.
function remettre(ctx, db, cnt = { s: 2, c: 1, l: 100, k: 1 }) {
  ctx.localStorage.clear();
  ctx.DB = JSON.parse(JSON.stringify({ soc: [], ctr: [], lit: [], cons: [], ...db }));
  ctx.CNT = { ...cnt };
  ctx.sjProfils._pfActive = 'p1';
  return ctx;
}

const instantane = (ctx) => JSON.stringify([ctx.DB, ctx.CNT, ctx.localStorage.getItem('sjp-p1-pins')]);

// Chaque champ de texte d'une fiche importée est un texte, chaque date une date réelle ou vide, et
// aucun texte ne dépasse ce qui est entré.
function fichesSaines(ctx, db, borne) {
  for (const r of ['soc', 'ctr', 'lit', 'cons']) {
    for (const f of db[r] || []) {
      for (const k of TEXTES[r]) if (k in f) assert.equal(typeof f[k], 'string', r + '.' + k + ' : ' + JSON.stringify(f[k]));
      for (const k of DATES[r] || []) {
        if (f[k] !== undefined && f[k] !== '') assert.ok(ctx.sjDateReelle(f[k]), r + '.' + k + ' : ' + JSON.stringify(f[k]));
      }
      if ('tags' in f) assert.ok(Array.isArray(f.tags) && f.tags.every((t) => typeof t === 'string'), 'tags');
    }
  }
  for (const t of textes(db)) assert.ok(t.length <= borne, 'texte de ' + t.length + ' caractères');
}

test('réponse d’IA ou fichier JSON : lu, décidé, puis ajouté ou restauré sans faute', async () => {
  const { ctx: page } = chargerEchanges();
  await verifier(fc.asyncProperty(reponse, async (texte) => {
    const ctx = remettre(page, { soc: [{ ref: 'SOC-1', nom: 'Déjà là', tags: [] }] });
    const avant = instantane(ctx);
    let lu;
    try { lu = ctx.sjLireJSON(texte); } catch (e) { refusFrancais(e); assert.equal(e.message, MSG_AUCUN); return; }
    let decision;
    try { decision = ctx.sjDeciderImport(lu, 'réponse'); } catch (e) {
      refusFrancais(e);
      assert.equal(instantane(ctx), avant, 'un refus ne change rien');
      return;
    }
    assert.equal(instantane(ctx), avant, 'décider ne change rien');
    assert.equal(typeof decision.resume, 'string');
    const borne = Math.max(texte.length, 64);
    if (decision.mode === 'ajouter') {
      const n = ctx.sjAjouterLot(decision.lot);
      const total = ['soc', 'ctr', 'lit', 'cons'].reduce((s, r) => s + decision.lot[r].length, 0);
      assert.equal(n, total);
      assert.equal(ctx.DB.soc.length, 1 + decision.lot.soc.length);
    } else {
      assert.equal(decision.mode, 'remplacer');
      try { await ctx.sjRestaurerSauvegarde(decision.sauvegarde); } catch (e) {
        refusFrancais(e);
        assert.equal(instantane(ctx), avant, 'une restauration refusée ne change rien');
        return;
      }
    }
    fichesSaines(ctx, ctx.DB, borne);
  }));
});

test('une sauvegarde exportée se réimporte à l’identique', async () => {
  const { ctx: page } = chargerEchanges();
  const { ctx: autrePage } = chargerEchanges();
  const date = fc.integer({ min: 0, max: 20000 }).map((j) => new Date(Date.UTC(2000, 0, 1 + j)).toISOString().slice(0, 10));
  const texte = fc.string({ maxLength: 20 });
  const propre = {
    soc: fc.record({ nom: texte, pays: texte, stat: texte, tags: fc.array(texte.filter((t) => t.trim() === t && t !== '' && !/[;,]/.test(t)), { maxLength: 2 }) }),
    ctr: fc.record({ titre: texte, debut: date, fin: date, stat: texte, tags: fc.constant([]) }),
    lit: fc.record({ obj: texte, adv: texte, date: date, niv: fc.constantFrom('Faible', 'Eleve'),
      stat: fc.constantFrom('Actif'), events: fc.constant([]), checks: fc.constant([]), tags: fc.constant([]) }),
    cons: fc.record({ obj: texte, dem: texte, date: date, stat: texte, tags: fc.constant([]) }),
  };
  const base = fc.record({ soc: fc.array(propre.soc, { maxLength: 3 }), ctr: fc.array(propre.ctr, { maxLength: 3 }),
    lit: fc.array(propre.lit, { maxLength: 2 }), cons: fc.array(propre.cons, { maxLength: 2 }) })
    // Des références uniques : deux fiches de même référence sont renumérotées, à dessein.
    .map((db) => {
      const prefixe = { soc: ['SOC-', 0], ctr: ['CTR-', 4], lit: ['LIT-', 4], cons: ['CONS-', 4] };
      for (const [r, [p, n]] of Object.entries(prefixe)) db[r].forEach((f, i) => { f.ref = p + String(i + 1).padStart(n, '0'); });
      return db;
    });
  await verifier(fc.asyncProperty(base, async (db) => {
    const ctx = remettre(page, db, { s: 3, c: 3, l: 101, k: 2 });
    const exporte = JSON.stringify(ctx.sjContenuSauvegarde(ctx.DB, ctx.CNT, [], new Date(0)));
    const attendu = json(ctx.DB);
    const autre = remettre(autrePage, {});
    const decision = autre.sjDeciderImport(autre.sjLireJSON(exporte), 'fichier');
    assert.equal(decision.mode, 'remplacer');
    assert.ok(await autre.sjRestaurerSauvegarde(decision.sauvegarde));
    for (const r of ['soc', 'ctr', 'lit', 'cons']) assert.deepEqual(json(autre.DB[r]), attendu[r], r);
  }));
});

test('un statut « __proto__ » ou « constructor » importé reste un texte', async () => {
  const { ctx } = chargerEchanges();
  for (const stat of ['__proto__', 'constructor', 'toString', 'hasOwnProperty']) {
    remettre(ctx, {});
    const decision = ctx.sjDeciderImport({ db: { soc: [], ctr: [{ ref: 'CTR-0001', titre: 'T', stat }], lit: [], cons: [] } }, 'fichier');
    assert.ok(await ctx.sjRestaurerSauvegarde(decision.sauvegarde));
    assert.equal(ctx.DB.ctr[0].stat, stat);
  }
});

// Un CSV : des cellules quelconques, guillemets, séparateurs et sauts de ligne compris.
const cellule = fc.oneof(fc.string(), fc.constantFrom('"', '""', ';', ',', '\t', '\n', '\r\n', '2026-02-30', '31/12/2026',
  '=1+1', "'=x", 'LIT-0001', '<img src=x onerror=alert(1)>'));
const csv = fc.oneof(fc.string(),
  fc.tuple(fc.constantFrom('Référence;Objet;Adversaire;Date;Risque;Tags', 'Titre,Partie,Debut,Fin,Valeur', 'Nom\tSIREN\tForme',
    'type_presc;obj'), fc.array(fc.array(cellule, { maxLength: 6 }), { maxLength: 4 }), fc.constantFrom(';', ',', '\t'))
    .map(([tete, lignes, sep]) => tete + '\n' + lignes.map((l) => l.join(sep)).join('\n')));

test('CSV : lu, refusé sans rien changer, ou versé avec des champs du bon type', async () => {
  const { ctx: page } = chargerEchanges();
  await verifier(fc.property(csv, (texte) => {
    const ctx = remettre(page, { lit: [{ ref: 'LIT-0001', obj: 'A', events: [], checks: [], tags: [] }] });
    const avant = instantane(ctx);
    let table;
    try { table = ctx.parseCSV(texte); } catch (e) { refusFrancais(e); return; }
    if (!table) return;
    let r;
    try { if (typeof ctx.sjTyperCSV === 'function') ctx.sjTyperCSV(table); r = ctx.sjFusionnerCSV(table); } catch (e) {
      refusFrancais(e);
      assert.equal(instantane(ctx), avant, 'un refus ne change rien');
      return;
    }
    if (!r) { assert.equal(instantane(ctx), avant); return; }
    fichesSaines(ctx, ctx.DB, Math.max(texte.length, 64));
  }));
});

test('CSV des contrats exporté puis réimporté : mêmes titres, parties et dates', async () => {
  const { ctx: page } = chargerEchanges();
  const texte = fc.string({ maxLength: 15 }).filter((t) => t.trim() === t && t !== '');
  const date = fc.integer({ min: 0, max: 20000 }).map((j) => new Date(Date.UTC(2000, 0, 1 + j)).toISOString().slice(0, 10));
  const contrat = fc.record({ titre: texte, partie: texte, debut: date, fin: date });
  await verifier(fc.property(fc.array(contrat, { minLength: 1, maxLength: 4 }), (contrats) => {
    const autre = remettre(page, {});
    const exporte = autre.sjCsvContrats({ ctr: contrats.map((c, i) => ({ ...c, ref: 'CTR-000' + (i + 1) })) });
    const table = autre.parseCSV(exporte);
    assert.ok(table, exporte);
    autre.sjFusionnerCSV(table);
    assert.deepEqual(json(autre.DB.ctr.map((c) => ({ titre: c.titre, partie: c.partie, debut: c.debut, fin: c.fin }))), json(contrats));
  }));
});
