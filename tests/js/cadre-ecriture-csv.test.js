// L'écriture commune des CSV : une cellule selon les options (formules gardées, guillemets), puis le
// tableau entier (titres, BOM, fins de ligne).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const vm = require('vm');
const { charger } = require('./charger.js');

const ctx = charger(['pages/ecriture-csv.js']);
const csv = vm.runInContext('ecritureCsv', ctx);

const ZEZ = { finDeLigne: '\n', guillemets: 'toujours', nombresTelsQuels: true };
const DOD = { bom: true };

test('une cellule, selon les options', () => {
  const cas = [ // valeur, options, attendu, pourquoi
    ['simple', DOD, 'simple', 'rien à protéger'],
    ['simple', ZEZ, '"simple"', 'guillemets partout'],
    ['a;b', DOD, '"a;b"', 'séparateur'],
    ['a,b', DOD, 'a,b', 'la virgule n’est pas le séparateur'],
    ['a,b', { separateur: ',' }, '"a,b"', 'la virgule devient le séparateur'],
    ['a;b', { separateur: ',' }, 'a;b', 'le point-virgule n’est plus le séparateur'],
    ['dit "non"', DOD, '"dit ""non"""', 'guillemet doublé'],
    ['deux\nlignes', DOD, '"deux\nlignes"', 'saut de ligne'],
    ['retour\rseul', DOD, '"retour\rseul"', 'retour chariot seul'],
    ['=SOMME(A1)', DOD, "'=SOMME(A1)", 'formule'],
    ['+33 1 23', DOD, "'+33 1 23", 'plus en tête'],
    ['@moi', DOD, "'@moi", 'arobase en tête'],
    ['\t=1', DOD, "'\t=1", 'tabulation en tête'],
    ['\r=1', DOD, '"\'\r=1"', 'retour chariot en tête, puis guillemets'],
    ["'=déjà", DOD, "''=déjà", 'les apostrophes en tête comptent'],
    ["l'=x", DOD, "l'=x", 'une apostrophe au milieu ne compte pas'],
    ['=1;2', DOD, '"\'=1;2"', 'gardée puis entourée'],
    ['-2', DOD, "'-2", 'sans l’option, un nombre négatif est gardé'],
    ['-2', ZEZ, '"-2"', 'avec l’option, il reste un nombre'],
    ['-1 500,50', ZEZ, '"-1 500,50"', 'espaces de milliers et virgule'],
    ['+12.5', ZEZ, '"+12.5"', 'point décimal'],
    ['- reste dû', ZEZ, '"\'- reste dû"', 'un texte après le signe n’est pas un nombre'],
    ['-1,', ZEZ, '"\'-1,"', 'une virgule sans décimales non plus'],
    ['-1\n=2', ZEZ, '"\'-1\n=2"', 'un nombre suivi d’une ligne non plus'],
    ['J − 3', DOD, 'J − 3', 'le signe moins typographique n’est pas lu comme une formule'],
    [null, DOD, '', 'absente'],
    [undefined, ZEZ, '""', 'absente, entre guillemets'],
    [0, DOD, '0', 'un nombre devient texte'],
    [-7, DOD, "'-7", 'même négatif'],
    [-7, ZEZ, '"-7"', 'sauf avec l’option'],
  ];
  for (const [valeur, options, attendu, pourquoi] of cas) {
    assert.equal(csv.cellule(valeur, options), attendu, JSON.stringify(valeur) + ' : ' + pourquoi);
  }
});

test('le tableau : titres, BOM, fins de ligne, aucune fin après la dernière ligne', () => {
  const lignes = [['a', 'b;c'], ['=x', null]];
  const cas = [ // options, attendu
    [{ entete: ['Date', 'Objet'] }, 'Date;Objet\r\na;"b;c"\r\n\'=x;'],
    [{ ...ZEZ, entete: ['Date', 'Objet'] }, 'Date;Objet\n"a";"b;c"\n"\'=x";""'],
    [{ ...DOD, entete: ['Date', 'Objet'] }, '\uFEFFDate;Objet\r\na;"b;c"\r\n\'=x;'],
    [{ separateur: '\t' }, 'a\tb;c\r\n\'=x\t'],
    [{ entete: ['Nom; prénom', 'Montant'] }, '"Nom; prénom";Montant\r\na;"b;c"\r\n\'=x;'],
  ];
  for (const [options, attendu] of cas) assert.equal(csv.texte(lignes, options), attendu, JSON.stringify(options));
  assert.equal(csv.texte([], { ...ZEZ, entete: ['A', 'B'] }), 'A;B', 'titres seuls');
  assert.equal(csv.texte(null, DOD), '\uFEFF', 'aucune ligne');
  assert.equal(csv.texte([[]], {}), '', 'une ligne vide');
});

test('des options incohérentes sont refusées plutôt qu’écrites de travers', () => {
  for (const options of [{ guillemets: 'jamais' }, { separateur: '"' }, { separateur: '\n' }, { separateur: ';;' }, { separateur: '' }]) {
    assert.throws(() => csv.cellule('x', options), /./, JSON.stringify(options));
  }
});
