// La bibliothèque des codes : ses aides pures (formats, matière, lecture d'une requête, extraits,
// surlignage, priorité, notation de la recherche dans la page, catalogue distant).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');

const CATALOGUE = {
  version: '2026-03-27', source: 's',
  codes: Array.from({ length: 18 }, (_, i) => ({ slug: 'c' + i, id: 'LEGITEXT' + i, nom: 'Code ' + i, abrev: 'C' + i,
    ref: 'R' + i, matiere: 'M', version: '2026-01-01', articles: 1, taille: 1, inclus: i < 2 })),
};

function outils(stockage) {
  const ctx = charger(['pages/bibliotheque.js'], { globals: { ORDALIS_CATALOGUE: CATALOGUE }, stockage });
  return ctx.OrdalisBibliotheque._outils;
}
const O = outils();

test('tailles, nombres et dates en français', () => {
  for (const [octets, attendu] of [[339050, '0,34 Mo'], [1563825, '1,6 Mo'], [0, '0 Mo'], [999999, '1 Mo'], [1000000, '1 Mo'],
    [2815445, '2,8 Mo'], [24222, '0,02 Mo']]) assert.equal(O.mo(octets), attendu, String(octets));
  assert.equal(O.nombre(11545), '11\u202f545');
  for (const [iso, attendu] of [['2026-10-24', '24 octobre 2026'], ['2026-10-01', '1er octobre 2026'], ['', ''],
    ['2026-03-29', '29 mars 2026'], ['n/a', ''], [null, '']]) assert.equal(O.dateFr(iso), attendu, String(iso));
  assert.equal(O.jourEtMois(new Date(2026, 11, 1, 0, 30).getTime()), '1er décembre');
});

test('matière d’un article copié', () => {
  const cas = [['CIV', '2061', 'Arbitrage'], ['CIV', '515', 'Droit des personnes et de la famille'],
    ['CIV', '516', 'Biens, successions et libéralités'], ['CIV', '1240', 'Responsabilité civile'],
    ['CIV', '1100', 'Droit des contrats'], ['CIV', '1099', 'Biens, successions et libéralités'],
    ['CIV', '2000', 'Droit civil'], ['CIV', 'premier', 'Droit des personnes et de la famille'],
    ['COM', 'L. 145-4', 'Baux commerciaux'], ['COM', 'L233-3', 'Droit des sociétés'], ['COM', 'L640-1', 'Entreprises en difficulté'],
    ['COM', 'L450-1', 'Droit de la concurrence'], ['COM', 'L721-3', 'Juridictions commerciales'], ['COM', 'L110-1', 'Droit commercial'],
    ['TRAV', 'L1411-1', 'Prud\'hommes'], ['TRAV', 'L1235-3', 'Droit du travail'], ['PEN', '121-3', ''], ['', '1', '']];
  for (const [ref, num, attendu] of cas) assert.equal(O.matiere(ref, num), attendu, `${ref} ${num}`);
});

test('numéro demandé, forme des numéros, mots d’une requête', () => {
  const demandes = [['art. 1240', '1240'], ['L. 1235-3', 'L. 1235-3'], ['Articles 5', '5'], ['1240 bis', '1240 bis'],
    ['clause', null], ['  L1235  ', 'L1235'], ['r.5', 'r.5'], ['2026 et 2027', null], ['art 12A', '12A'], ['L 1-2-3', 'L 1-2-3']];
  for (const [q, attendu] of demandes) assert.equal(O.numeroDemande(q), attendu, q);
  const formes = [['Art. L. 1235-3', 'L1235-3'], ['premier', '1ER'], ['article premier', '1ER'], ['R.*5 bis', 'R5BIS'],
    ['l1235-3', 'L1235-3']];
  for (const [n, attendu] of formes) assert.equal(O.numero(n), attendu, n);
  const mots = [['la clause', ['clause']], ['le de', []], ['Responsabilité du fait des choses', ['responsabilite', 'fait', 'choses']],
    ['art. 1240 C. civ.', ['1240', 'civ']], ['l’employeur', ['employeur']], ['code L1235-3', ['l1235-3']]];
  for (const [q, attendu] of mots) assert.deepEqual([...O.motsDe(q)], attendu, q);
});

test('extrait : 80 caractères avant le premier mot, 260 en tout', () => {
  const a = 'x'.repeat(30) + ' licenciement ' + 'y'.repeat(400);
  const e1 = O.extrait(a, 'licenciement');
  assert.ok(!e1.startsWith('…') && e1.endsWith('…'));
  assert.equal(e1.length, 261);
  const b = 'z'.repeat(500) + 'licenciement' + '\nfin';
  const e2 = O.extrait(b, 'licenciement');
  assert.equal(e2, '…' + b.slice(420).replace(/\n/g, ' '));
  assert.equal(O.extrait('court', 'absent'), 'court');
});

test('surligner : échappé, sans marque dans une entité ni chevauchement', () => {
  const cas = [
    ["l'article 39", '39', 'l&#39;article <mark>39</mark>'],
    ['Le salarié licencié', 'salarie', 'Le <mark>salarié</mark> licencié'],
    ['<b>clause</b>', 'clause', '&lt;b&gt;<mark>clause</mark>&lt;/b&gt;'],
    ['responsabilité', 'resp responsabilite', '<mark>responsabilité</mark>'],
    ['a & b amp', 'amp', 'a &amp; b <mark>amp</mark>'],
    ['sans mot', 'le', 'sans mot'],
    ['Ce\u0301de\u0301 cédé', 'cede', '<mark>Ce\u0301de\u0301</mark> <mark>cédé</mark>'],
  ];
  for (const [t, q, attendu] of cas) assert.equal(String(O.surligner(t, q)), attendu, t);
  assert.equal(String(O.extraitIndex('a\u0001<x>\u0002\nb')), 'a<mark>&lt;x&gt;</mark> b');
});

test('priorité : le rang dans le catalogue intégré', () => {
  for (const [slug, attendu] of [['c0', 8], ['c1', 7.5], ['c15', 0.5], ['c16', 0], ['c17', 0], ['ailleurs', 0]]) {
    assert.equal(O.priorite(slug), attendu, slug);
  }
});

// Un code préparé à la main : deux sections, des articles dans l'une et dans l'autre.
function codeEssai(slug, articles, sections = [['Titre I : Des contrats', -1], ['Chapitre : Clause', 0]]) {
  return O.preparer({ slug, ref: 'R', nom: slug, version: '2026-01-01', sections, articles });
}

test('notation de la recherche dans la page', () => {
  const c = codeEssai('c0', [
    ['1', 'la clause compromissoire est nulle', '', '1', -1],
    ['2', 'rien ici', '', '2', 1],
    ['3', 'clause ' + 'x'.repeat(9000) + ' compromissoire', '', '3', -1],
    ['4', 'compromissoire', '', '4', 1],
  ]);
  const hits = O.chercherMots([c], 'clause compromissoire');
  const score = i => hits.find(h => h.i === i).score;
  assert.deepEqual([...hits.map(h => h.i)], [3, 0, 2]);  // le titre de sa section porte « clause » : 8 + 4
  assert.ok(Math.abs(score(0) - (1 + 1 + 10 - 34 / 2000 + 8)) < 1e-9);
  assert.ok(Math.abs(score(3) - (1 + 8 + 4 + 0 - 14 / 2000 + 8)) < 1e-9);
  assert.ok(Math.abs(score(2) - (1 + 1 - 3 + 8)) < 1e-9);
  assert.equal(O.chercherMots([c], 'le de').length, 0);
  // Occurrences : six au plus comptées.
  const d = codeEssai('c16', [['1', 'mot '.repeat(30), '', '1', -1]], []);
  assert.ok(Math.abs(O.chercherMots([d], 'mot')[0].score - (6 + 10 - 120 / 2000)) < 1e-9);
  // Au plus 60 lignes, l'ordre des codes départageant les égalités.
  const e = codeEssai('c16', Array.from({ length: 80 }, (_, i) => [String(i), 'mot', '', String(i), -1]), []);
  const r = O.chercherMots([e], 'mot');
  assert.equal(r.length, 60);
  assert.deepEqual([...r.slice(0, 3).map(h => h.i)], [0, 1, 2]);
});

test('recherche par numéro dans la page : chaque citation, chaque code', () => {
  const civ = Object.assign(codeEssai('c0', [['1240', 't', '', '1', -1], ['premier', 'p', '', '2', -1]]), { ref: 'CIV' });
  const com = Object.assign(codeEssai('c1', [['1240', 't', '', '1', -1]]), { ref: 'COM' });
  const ctx = charger(['pages/liens-juridiques.js', 'pages/bibliotheque.js'], { globals: { ORDALIS_CATALOGUE: CATALOGUE } });
  const P = ctx.OrdalisBibliotheque._outils;
  const resume = hits => hits.map(h => h.code.ref + ':' + h.i + ':' + h.score).join(' ');
  assert.equal(resume(P.chercherNumero([civ, com], '1240')), 'CIV:0:1000 COM:0:1000');
  assert.equal(resume(P.chercherNumero([civ, com], 'art. 1240 C. civ.')), 'CIV:0:1000');
  assert.equal(resume(P.chercherNumero([com], 'art. 1240 C. civ.')), '');
  assert.equal(resume(P.chercherNumero([civ, com], 'art. 8 CEDH')), '');
  assert.equal(resume(P.chercherNumero([civ], 'art. premier C. civ.')), 'CIV:1:1000');
  assert.equal(resume(P.chercherNumero([civ], 'article premier')), '');  // des mots, pas un numéro
  assert.equal(resume(P.chercherNumero([civ], 'responsabilité')), '');
});

test('catalogue distant : gardé seulement s’il a la forme attendue', () => {
  const bon = { slug: 'code-x', version: '2027-01-01', taille: 10, nom: 'Code X' };
  const cas = [
    [{}, null], [{ codes: 5 }, null], [[], null], ['x', null], [null, null],
    [{ codes: [bon] }, ['code-x']],
    [{ codes: [bon, { slug: '../x', version: 'v', taille: 1 }, { slug: 'A', version: 'v', taille: 1 },
      { slug: 'b', version: 3, taille: 1 }, { slug: 'c', version: 'v', taille: '1' }, null, 'd'] }, ['code-x']],
  ];
  for (const [brut, slugs] of cas) {
    const r = O.catalogueDistantValide(brut);
    assert.deepEqual(r && r.codes.map(c => c.slug), slugs, JSON.stringify(brut));
  }
});

test('codes connus : catalogue intégré complété par le dernier catalogue distant', () => {
  const verif = { quand: 1, catalogue: { codes: [
    { slug: 'c1', version: '2027-01-01', taille: 99, nom: 'Autre nom', articles: 5 },
    { slug: 'code-x', version: '2027-02-02', taille: 7, nom: 'Code X', articles: 3 },
    { slug: 'Mauvais', version: '1', taille: 1 },
  ] } };
  const P = outils({ ordalis_codes_verification: JSON.stringify(verif) });
  const codes = P.catalogue();
  assert.equal(codes.length, 19);
  assert.deepEqual([codes[1].nom, codes[1].distant, codes[1].tailleDistante, codes[1].articles], ['Code 1', '2027-01-01', 99, 1]);
  assert.deepEqual([codes[18].slug, codes[18].inclus, codes[18].distant, codes[18].nom], ['code-x', false, '2027-02-02', 'Code X']);
  assert.equal(outils().catalogue().some(c => c.distant), false);
  // Un enregistrement illisible ou d'une autre forme compte pour aucun.
  for (const brut of ['{', '{"quand":1,"catalogue":{}}', '{"catalogue":{"codes":[]}}']) {
    assert.equal(outils({ ordalis_codes_verification: brut }).verification(), null, brut);
  }
});
