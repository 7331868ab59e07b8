// Les aides de langue : le glossaire en mots simples (enClair) et le repérage des citations (OrdalisRefs).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');

const { OrdalisTermes, OrdalisRefs } = charger(['pages/termes.js', 'pages/liens-juridiques.js']);
const ici = v => JSON.parse(JSON.stringify(v));

test('le glossaire a 34 lignes, chacune avec un motif qui trouve son propre terme', () => {
  assert.equal(OrdalisTermes.GLOSSAIRE.length, 34);
  for (const [, terme] of OrdalisTermes.GLOSSAIRE) {
    assert.match(OrdalisTermes.enClair(terme, 34), new RegExp('<b>' + terme + '</b>'), terme);
  }
});

const ENCLAIR = [ // texte, max, attendu
  [undefined, undefined, ''],
  [null, 3, ''],
  ['', 3, ''],
  ['Rien à voir ici', 3, ''],
  ['Signifier le jugement', undefined,
    '<b>Signification</b> : remise officielle d’un acte à une personne par un commissaire de justice.'],
  ['Assignation signifiée, puis conclusions et audience', undefined,
    '<b>Assignation</b> : acte remis par un commissaire de justice qui convoque l’adversaire devant le tribunal · ' +
    '<b>Signification</b> : remise officielle d’un acte à une personne par un commissaire de justice.'],
  ['Assignation signifiée, puis conclusions et audience', 3, null],
  ['Déclaration d’appel au greffe', 1, '<b>Greffe</b> : service du tribunal qui reçoit les actes, tient les dossiers et convoque les parties.'],
  ['DÉLAI FRANC', 3, '<b>Délai franc</b> : ni le jour de l’acte ni le dernier jour ne comptent dans le délai.'],
  ['Assignation', 0, ''],
];
for (const [texte, max, attendu] of ENCLAIR) {
  test(`enClair(${JSON.stringify(texte)}, ${max})`, () => {
    const r = OrdalisTermes.enClair(texte, max);
    if (attendu !== null) assert.equal(r, attendu);
    const n = (r.match(/<b>/g) || []).length;
    assert.ok(n <= (max === undefined ? 2 : max));
    if (r) assert.ok(r.endsWith('.'));
  });
}

test('enClair ne recopie jamais le texte reçu et ne jette jamais', () => {
  const piege = '<img src=x onerror=alert(1)> assignation';
  const r = OrdalisTermes.enClair(piege, 3);
  assert.ok(!r.includes('<img'));
  assert.equal(OrdalisTermes.enClair({ toString() { throw new Error('x'); } }, 3), '');
  assert.equal(OrdalisTermes.enClair('Assignation et signification', 3).split(' · ').length, 2);
});

const NUMEROS = [
  ['Art. L. 1232-1', 'L1232-1'], ['article premier', '1ER'], ['*L. 1232-1*', 'L1232-1'],
  ['art. 1240', '1240'], ['Article R. 311-1-1', 'R311-1-1'], ['premier premier', '1ERPREMIER'],
  ['Art 6', '6'], ['L 442-1', 'L442-1'], ['', ''], [null, ''], ['articulation', 'ARTICULATION'],
];
for (const [entree, attendu] of NUMEROS) {
  test(`numero(${JSON.stringify(entree)}) = ${attendu}`, () => assert.equal(OrdalisRefs.numero(entree), attendu));
}

const CODES = [
  ['C. civ.', 'CIV'], ['Code civil', 'CIV'], ['code  CIVIL', 'CIV'], ['Code de la route', ''], ['CPC', 'CPC'],
  ['c.com', 'COM'], ['Code du travail', 'TRAV'], ['Code pénal', 'PEN'], ['C. pén.', 'PEN'],
  ['Code de procédure pénale', 'CPP'], ['CPCE', 'CPCE'], ['code général des impôts', 'CGI'], ['LPF', 'LPF'],
  ['Code de la commande publique', 'CCP'], ['CGCT', 'CGCT'], ['CG3P', 'CG3P'], ['Code de la consommation', 'CONSO'],
  ['CJA', 'CJA'], ['Code de la sécurité sociale', 'CSS'], ['Constitution', 'CONST'], ['DDHC', 'DDHC'],
  ['Convention européenne des droits de l’homme', 'CEDH'], ['TFUE', 'TFUE'], ['', ''], [undefined, ''],
];
for (const [nom, attendu] of CODES) {
  test(`code(${JSON.stringify(nom)}) = ${JSON.stringify(attendu)}`, () => assert.equal(OrdalisRefs.code(nom), attendu));
}

test('les 19 codes et textes, pas un de plus', () => {
  assert.deepEqual(Object.keys(OrdalisRefs.CODES).sort(), ['CCP', 'CEDH', 'CG3P', 'CGCT', 'CGI', 'CIV', 'CJA', 'COM', 'CONSO',
    'CONST', 'CPC', 'CPCE', 'CPP', 'CSS', 'DDHC', 'LPF', 'PEN', 'TFUE', 'TRAV']);
});

const CITATIONS = [ // texte, [code, numero, brut]…
  ['art. 1240 et 1241 du Code civil', [['CIV', '1240', 'art. 1240 et 1241 du Code civil'], ['CIV', '1241', 'art. 1240 et 1241 du Code civil']]],
  ['ancien art. 1382 C. civ.', []],
  ['les anciens articles 1382 et 1383 du code civil', []],
  ['Art 1240 C. civ. … article 1240 du code civil', [['CIV', '1240', 'Art 1240 C. civ.']]],
  ['Voir l’article L. 1232-1 du Code du travail et l’art. 700 CPC', [['TRAV', 'L1232-1', 'article L. 1232-1 du Code du travail'], ['CPC', '700', 'art. 700 CPC']]],
  ['articles 1103, 1104 et 1193 du code civil', [['CIV', '1103'], ['CIV', '1104'], ['CIV', '1193']]],
  ['article premier de la Constitution', [['CONST', '1ER', 'article premier de la Constitution']]],
  ['art. 6 § 1 CEDH', [['CEDH', '6', 'art. 6 § 1 CEDH']]],
  ['ARTICLE 122-5 DU CODE PÉNAL', [['PEN', '122-5']]],
  ['art. 2224 C. civ., al. 2', [['CIV', '2224', 'art. 2224 C. civ.']]],
  ['art. 2224, al. 2, du Code civil', [['CIV', '2224', 'art. 2224, al. 2, du Code civil']]],
  ['art. 1240 code de la route', []],
  ['L’art. 9 de la DDHC puis l’art. 16 DDHC', [['DDHC', '9'], ['DDHC', '16']]],
  ['art. 1240 à 1244 C. civ.', [['CIV', '1240'], ['CIV', '1244']]],
  ['partir de l’art. 12 TFUE', [['TFUE', '12']]],
  ['Le départ 12 C. civ.', []],
  [undefined, []],
];
for (const [texte, attendus] of CITATIONS) {
  test(`extraire(${JSON.stringify(texte)})`, () => {
    const r = ici(OrdalisRefs.extraire(texte));
    assert.deepEqual(r.map(x => [x.code, x.numero]), attendus.map(a => [a[0], a[1]]));
    attendus.forEach((a, i) => { if (a[2]) assert.equal(r[i].brut, a[2]); });
  });
}

test('le lien profond encode ses parties', () => {
  assert.equal(OrdalisRefs.lien({ code: 'CIV', numero: 'L1232-1' }), 'codes.html#code=CIV&art=L1232-1');
  assert.equal(OrdalisRefs.lien({ code: 'C&D', numero: 'A#B' }), 'codes.html#code=C%26D&art=A%23B');
});
