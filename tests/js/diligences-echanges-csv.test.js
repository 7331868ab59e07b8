// CSV export and import of Zezevovovo: the exact bytes of the exports, cells a spreadsheet would
// take for formulas, the reader (separators, quotes, line breaks, encodings) and the merge rules.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { chargerEchanges } = require('./diligences-echanges-commun');
const { egal } = require('./diligences-charger');

const LITIGE = {
  ref: 'LIT-0001', obj: 'Facture "mars"; lot 2', adv: 'ACME', risque: '1500', niv: 'Modere', date: '2026-01-10',
  stat: 'Actif', tags: ['BTP', 'urgent'], events: [{}, {}], date_dec: '2025-11-03', type_presc: 'ViceCache',
};

test('l’export des litiges a exactement les octets attendus', () => {
  const { ctx } = chargerEchanges();
  assert.equal(ctx.sjCsvLitiges({ lit: [LITIGE] }),
    'Référence;Objet;Adversaire;Juridiction;RG;Risque;Niveau;Date;Statut;Contrat lié;Tags;Nb événements;Audience;Honoraires;Avocat;Notes;' +
    'Date de découverte;Type de prescription\n' +
    '"LIT-0001";"Facture ""mars""; lot 2";"ACME";"";"";"1500";"Modere";"2026-01-10";"Actif";"";"BTP, urgent";"2";"";"";"";"";' +
    '"2025-11-03";"ViceCache"');
  assert.equal(ctx.sjCsvContrats({ ctr: [{ ref: 'CTR-0001', titre: 'Bail', soc: 'SOC-1', tags: [] }] }),
    'Référence;Titre;Type;Partie;Société;Debut;Fin;Valeur;Statut;Tags;Notes\n"CTR-0001";"Bail";"";"";"SOC-1";"";"";"";"";"";""');
  assert.equal(ctx.toCSV([], ['A', 'B']), 'A;B');
});

test('une cellule qu’un tableur calculerait part précédée d’une apostrophe, un nombre reste un nombre', () => {
  const { ctx } = chargerEchanges();
  const cas = [
    ['=HYPERLINK("https://e.x";"Cliquez")', '"\'=HYPERLINK(""https://e.x"";""Cliquez"")"'],
    ['+cmd|\' /C calc\'!A0', '"\'+cmd|\' /C calc\'!A0"'],
    ['@SUM(A1)', '"\'@SUM(A1)"'],
    ['- reste dû', '"\'- reste dû"'],
    ["'=déjà", '"\'\'=déjà"'],
    ['-500', '"-500"'],
    ['-1 500,50', '"-1 500,50"'],
    ['2026-01-10', '"2026-01-10"'],
    ["l'=x", '"l\'=x"'],
    [null, '""'],
  ];
  for (const [valeur, cellule] of cas) assert.equal(ctx.toCSV([[valeur]], ['X']), 'X\n' + cellule, String(valeur));
});

test('downloadCSV ajoute la marque d’ordre et n’annonce le fichier qu’une fois écrit', async () => {
  for (const [sortie, annonce] of [[undefined, true], [true, true], [false, false]]) {
    const envois = [];
    const a = { style: {}, click() { envois.push(this.download); if (sortie !== undefined) ctx.ordalisSortie = Promise.resolve(sortie); }, remove() {} };
    const blobs = [];
    const { ctx, messages } = chargerEchanges({}, { globals: {
      Blob: class { constructor(p, o) { blobs.push([p.join(''), o.type]); } },
      URL: { createObjectURL: () => 'blob:x', revokeObjectURL() {} },
    } });
    ctx.document.createElement = () => a;
    ctx.document.body.appendChild = () => a;
    assert.equal(await ctx.downloadCSV('A;B', 'echeances-2026-03-05.csv'), annonce);
    egal(envois, ['echeances-2026-03-05.csv']);
    egal(blobs, [['\uFEFFA;B', 'text/csv;charset=utf-8']]);
    egal(messages, annonce ? [['CSV exporté avec succès', 'ok']] : []);
  }
});

test('parseCSV : séparateur, guillemets, sauts de ligne et en-têtes', () => {
  const { ctx } = chargerEchanges();
  const cas = [ // texte, lignes attendues (ou null : pas de table)
    ['a\tb\n1\t2', [{ a: '1', b: '2' }]],
    ['a,b\r\n"x, y",z', [{ a: 'x, y', b: 'z' }]],
    ['a;b\n"l1\nl2";""""', [{ a: 'l1\nl2', b: '"' }]],
    ['\uFEFFa;b\r\n 1 ;\n\n ; \n3', [{ a: '1', b: '' }, { a: '3' }]],
    ['a;b\n1;2;3\r4;5', [{ a: '1', b: '2' }, { a: '4', b: '5' }]],
    ['Nom;Notes\nX;"\'=1+1"', [{ nom: 'X', notes: '=1+1' }]],
    ['a;b\n\n  \n', null],
    ['a;b', null],
    ['', null],
  ];
  for (const [texte, lignes] of cas) {
    const t = ctx.parseCSV(texte);
    if (lignes === null) assert.equal(t, null, JSON.stringify(texte));
    else egal(t.rows, lignes, JSON.stringify(texte));
  }
  const entetes = ctx.parseCSV('Référence;Contrat lié;CONTRAT LIE;Contrat-lié;Société;Nb événements;RG;Debut;Valeur;date_dec\n1').headers;
  egal(entetes, ['ref', 'ctr', 'ctr', 'ctr', 'soc', 'nb evenements', 'rg', 'debut', 'val', 'date_dec']);
  assert.throws(() => ctx.parseCSV('Objet;Adversaire\nÉcran 27";ACME\nB;C'), /guillemet non refermé/);
});

test('sjDecoderTexte lit l’UTF-8 et, à défaut, le Windows-1252 des tableurs', () => {
  const { ctx } = chargerEchanges();
  const utf8 = Buffer.from('Société;Référence\nÉté;x', 'utf8');
  assert.equal(ctx.sjDecoderTexte(new Uint8Array(utf8)), 'Société;Référence\nÉté;x');
  assert.equal(ctx.sjDecoderTexte(new Uint8Array(Buffer.concat([Buffer.from([0xEF, 0xBB, 0xBF]), utf8]))), 'Société;Référence\nÉté;x');
  const cp1252 = Buffer.from([0x53, 0x6f, 0x63, 0x69, 0xe9, 0x74, 0xe9, 0x3b, 0xc9, 0x74, 0xe9]); // Société;Été
  assert.equal(ctx.sjDecoderTexte(new Uint8Array(cp1252)), 'Société;Été');
});

function fichier(texte) {
  const octets = Buffer.from(texte, 'utf8');
  return { name: 'import.csv', arrayBuffer: () => Promise.resolve(octets.buffer.slice(octets.byteOffset, octets.byteOffset + octets.length)) };
}

function chargerAvecResultat(etat, options = {}) {
  const r = chargerEchanges(etat, { ...options, elements: { 'csv-result': {} } });
  r.resultat = () => [r.ctx.document.getElementById('csv-result').textContent, r.ctx.document.getElementById('csv-result').className];
  return r;
}

test('exporter les litiges puis réimporter le fichier met tout à jour et n’ajoute rien', async () => {
  const lit = [
    LITIGE,
    { ref: 'LIT-0002', obj: '=2+3', adv: '@X', risque: '-500', niv: 'Eleve', stat: 'En appel', tags: [], events: [], notes: 'a\nb "c"' },
    { ref: 'LIT-0003', obj: 'Vente', tags: ['x'], events: [] },
  ];
  const { ctx, resultat } = chargerAvecResultat({ db: { soc: [], ctr: [], lit, cons: [] }, cnt: { s: 1, c: 1, l: 4, k: 1 } });
  const avant = JSON.stringify(ctx.DB);
  assert.equal(await ctx.handleCSV(fichier('\uFEFF' + ctx.sjCsvLitiges(ctx.DB))), true);
  egal(resultat(), ['✓ 0 litige(s) ajouté(s), 3 mis à jour (même référence)', 'imp-res ok']);
  assert.equal(JSON.stringify(ctx.DB), avant);
});

test('exporter les litiges puis importer le fichier dans une base vide garde chaque champ lu par l’import', async () => {
  const { ctx: source } = chargerAvecResultat({ db: { soc: [], ctr: [], lit: [{ ...LITIGE, jur: 'TJ Lyon', rg: '25/01234', ctr: 'CTR-0002',
    aud: '2026-06-02', honoraires: '800', avocat: 'Me Roux', notes: 'n' }], cons: [] }, cnt: { s: 1, c: 1, l: 2, k: 1 } });
  const { ctx } = chargerAvecResultat({ db: { soc: [], ctr: [], lit: [], cons: [] }, cnt: { s: 1, c: 1, l: 1, k: 1 } });
  assert.equal(await ctx.handleCSV(fichier('\uFEFF' + source.sjCsvLitiges(source.DB))), true);
  const [l] = ctx.DB.lit;
  for (const champ of ['ref', 'obj', 'adv', 'jur', 'rg', 'risque', 'niv', 'date', 'stat', 'ctr', 'aud', 'honoraires', 'avocat', 'notes', 'date_dec', 'type_presc']) {
    assert.equal(l[champ], source.DB.lit[0][champ], champ);
  }
  egal(l.tags, ['BTP', 'urgent']);
});

test('import CSV : ajout, mise à jour, cellules vides, références gardées ou écartées', async () => {
  const lit = [{ ref: 'LIT-0001', obj: 'Ancien', stat: 'En appel', tags: ['garde'], events: [{ d: 1 }] }];
  const { ctx, resultat } = chargerAvecResultat({ db: { soc: [], ctr: [], lit, cons: [] }, cnt: { s: 1, c: 1, l: 2, k: 1 } });
  const texte = 'Référence;Objet;Statut;Tags;Contrat-lié\n' +
    'LIT-0001;Nouveau;;;CTR-0009\n' +
    'LTG-001;Importé;gagne;"a; b";\n' +
    ';;;;\n' +
    ';Sans référence;;;\n' +
    '"X\');open(\'https://e.x";Piège;;;\n' +
    'LTG-001;Deuxième fois;;;';
  assert.equal(await ctx.handleCSV(fichier(texte)), true);
  egal(resultat(), ['✓ 3 litige(s) ajouté(s), 2 mis à jour (même référence)', 'imp-res ok']);
  const [l1, ltg, sans, piege] = ctx.DB.lit;
  egal([l1.obj, l1.stat, l1.tags, l1.ctr, l1.events.length], ['Nouveau', 'En appel', ['garde'], 'CTR-0009', 1]);
  egal([ltg.ref, ltg.obj, ltg.stat, ltg.niv, ltg.tags, ltg.events, ltg.checks], ['LTG-001', 'Deuxième fois', 'Cloture - gagne', 'Modere', ['a', 'b'], [], []]);
  egal([sans.ref, sans.obj, sans.niv, sans.stat], ['LIT-0002', 'Sans référence', 'Modere', 'Actif']);
  egal([piege.ref, piege.obj], ['LIT-0003', 'Piège']);
  assert.equal(JSON.parse(ctx.localStorage.getItem('sjp-p1-data')).lit.length, 4);
});

test('import CSV de sociétés et de contrats avec leurs valeurs par défaut', async () => {
  const { ctx, resultat } = chargerAvecResultat();
  await ctx.handleCSV(fichier('ref;nom;forme;siren;pays;tags;stat\nSOC-001;Alpha;;123;;"BTP,Lyon";\n'));
  egal(resultat(), ['✓ 1 société(s) ajouté(s), 0 mis à jour (même référence)', 'imp-res ok']);
  egal(ctx.DB.soc, [{ tags: ['BTP', 'Lyon'], forme: 'SAS', pays: 'France', stat: 'Active', nom: 'Alpha', siren: '123', ref: 'SOC-001' }]);
  await ctx.handleCSV(fichier('Titre,Valeur,Statut\nBail,1200,expire'));
  egal(resultat(), ['✓ 1 contrat(s) ajouté(s), 0 mis à jour (même référence)', 'imp-res ok']);
  egal([ctx.DB.ctr[0].ref, ctx.DB.ctr[0].val, ctx.DB.ctr[0].stat], ['CTR-0001', '1200', 'Expiré']);
});

test('import CSV refusé : rien ne change et la raison s’affiche', async () => {
  const cas = [
    ['Objet;Adversaire', 'CSV vide.'],
    ['Dossier;Montant\nA;1', 'Structure non reconnue. Colonnes attendues : Objet/Adversaire (litiges), Titre (contrats) ou Nom (sociétés).'],
    ['Objet;Adversaire\nÉcran 27";ACME\nB;C', 'Erreur : guillemet non refermé : le fichier est incomplet ou mal formé, rien n’a été importé'],
  ];
  for (const [texte, message] of cas) {
    let sauvegardes = 0;
    const { ctx, resultat } = chargerAvecResultat({ db: { soc: [], ctr: [], lit: [{ ref: 'LIT-0001', obj: 'A', events: [] }], cons: [] } },
      { persist: () => { sauvegardes++; return true; } });
    const avant = JSON.stringify(ctx.DB);
    assert.equal(await ctx.handleCSV(fichier(texte)), false);
    egal(resultat(), [message, 'imp-res err']);
    assert.equal(JSON.stringify(ctx.DB), avant);
    assert.equal(sauvegardes, 0);
  }
});

test('un enregistrement refusé après un import CSV n’affiche aucun résultat de réussite', async () => {
  const { ctx, resultat } = chargerAvecResultat({}, { persist: () => false });
  assert.equal(await ctx.handleCSV(fichier('Nom\nA')), false);
  egal(resultat(), ['', '']);
});
