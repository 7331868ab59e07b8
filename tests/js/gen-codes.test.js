// The code library's generated data (tools/gen-codes.js, run by npm run generer): the conversion of
// LEGI texts, and the invariants every pack, pack script and repository file must keep.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const zlib = require('zlib');
const { charger } = require('./charger');
const { texteArticle, slugDe, dateIso } = require('../../tools/codes/convertir');

const RACINE = path.resolve(__dirname, '..', '..');
const CHAMPS = ['slug', 'id', 'nom', 'abrev', 'ref', 'matiere', 'version', 'articles', 'taille', 'inclus'];
const LIVRES = ['CIV', 'CPC', 'PEN', 'CPP', 'COM', 'TRAV', 'CONSO', 'CJA', 'CPCE', 'COJ', 'CRPA', 'CPI', 'ASSUR',
  'CMF', 'CGCT', 'CSS', 'CGI', 'LPF', 'CCP', 'CG3P'];

test('texte d’un article : paragraphes, sauts, tableaux, entités', () => {
  const cas = [
    ['<p><br/>Premier alinéa.<br/>Second.</p><p> </p>', 'Premier alinéa.\nSecond.'],
    ['<p>a &amp; b &#39;c&#39; &lt;d&gt;&nbsp;</p>', 'a & b \'c\' <d>'],
    ['<table><tr><th><br/>Ancienneté <p></p><p>(en années) </p></th><th>Taux</th></tr><tr><td>1</td><td></td></tr></table>',
      'Ancienneté (en années) | Taux\n1 |'],
    ['<p>Avant</p><center><table><tbody><tr><td>x</td><td>y</td></tr></tbody></table></center><p>Après</p>', 'Avant\nx | y\nAprès'],
    ['', ''],
  ];
  for (const [html, attendu] of cas) assert.strictEqual(texteArticle(html), attendu, html);
});

test('slugs et dates', () => {
  assert.strictEqual(slugDe('Code de l\'organisation judiciaire'), 'code-de-l-organisation-judiciaire');
  assert.strictEqual(slugDe('Code de la sécurité sociale'), 'code-de-la-securite-sociale');
  assert.strictEqual(slugDe(' Code général des impôts, annexe 1 '), 'code-general-des-impots-annexe-1');
  assert.strictEqual(dateIso(1451606400000), '2016-01-01');  // minuit UTC, jamais la veille
  assert.strictEqual(dateIso(null), '');
});

function catalogue() {
  // Copied out of the vm context, so that its objects compare as this realm's own.
  return JSON.parse(JSON.stringify(charger(['pages/bibliotheque/catalogue.js']).ORDALIS_CATALOGUE));
}

test('catalogue : champs dans l’ordre, refs uniques, codes livrés d’abord, références de Dodevozez présentes', () => {
  const cat = catalogue();
  assert.match(cat.version, /^\d{4}-\d{2}-\d{2}$/);
  assert.match(cat.source, /LEGI.*DILA.*Licence Ouverte 2\.0/);
  for (const c of cat.codes) {
    assert.deepStrictEqual(Object.keys(c), CHAMPS, c.slug);
    assert.match(c.slug, /^[a-z0-9]+(-[a-z0-9]+)*$/);
    assert.match(c.id, /^LEGITEXT\d{12}$/);
    assert.strictEqual(c.slug, slugDe(c.nom));
  }
  assert.strictEqual(new Set(cat.codes.map(c => c.ref)).size, cat.codes.length);
  assert.strictEqual(new Set(cat.codes.map(c => c.slug)).size, cat.codes.length);
  assert.deepStrictEqual(cat.codes.slice(0, LIVRES.length).map(c => c.ref), LIVRES);
  const autres = cat.codes.slice(LIVRES.length).map(c => c.articles);
  assert.deepStrictEqual(autres, [...autres].sort((a, b) => b - a));

  const ctx = charger(['pages/quantieme-referentiel.js']);
  const refsBiblio = JSON.parse(vm.runInContext('JSON.stringify(Object.values(REF_BIBLIO))', ctx));
  assert.strictEqual(new Set(refsBiblio).size, 24);
  for (const ref of refsBiblio) assert.ok(cat.codes.some(c => c.ref === ref), ref);

  const inclus = cat.codes.filter(c => c.inclus).map(c => c.ref).sort();
  assert.deepStrictEqual(inclus, ['CRPA', 'CSS', 'TRAV']);
});

// Every parent and every article's section is -1 or an existing section, and the outline is a tree.
function verifierCode(code, slug) {
  assert.strictEqual(code.slug, slug);
  const n = code.sections.length;
  code.sections.forEach(([titre, parent], s) => {
    assert.strictEqual(typeof titre, 'string');
    assert.ok(Number.isInteger(parent) && parent >= -1 && parent < n, `${slug} section ${s}`);
    let p = parent, pas = 0;
    while (p >= 0) { p = code.sections[p][1]; assert.ok(++pas <= n, `${slug} : boucle à la section ${s}`); }
  });
  for (const a of code.articles) {
    assert.ok(Array.isArray(a) && a.length >= 5 && a.length <= 7, JSON.stringify(a).slice(0, 80));
    assert.ok(typeof a[0] === 'string' && a[0] !== '' && typeof a[1] === 'string');
    assert.match(a[2], /^\d{4}-\d{2}-\d{2}$/);
    assert.match(a[3], /^\d{12}$/);
    assert.ok(Number.isInteger(a[4]) && a[4] >= -1 && a[4] < n);
  }
}

test('packs, scripts de pack et fichiers du dépôt : le même Code, sous son slug, à la version du catalogue', () => {
  const cat = catalogue();
  const depot = JSON.parse(fs.readFileSync(path.join(RACINE, 'tests/web/depot/catalogue.json'), 'utf8'));
  assert.ok(depot.codes.length >= 4);
  for (const d of depot.codes) {
    const c = cat.codes.find(e => e.slug === d.slug);
    assert.deepStrictEqual(d, c);
    const json = fs.readFileSync(path.join(RACINE, 'tests/web/depot/codes', d.slug + '.json'), 'utf8');
    const code = JSON.parse(json);
    verifierCode(code, d.slug);
    assert.strictEqual(code.version, c.version);
    assert.strictEqual(code.articles.length, c.articles);
    assert.strictEqual(code.ref, c.ref);
    if (!c.inclus) continue;
    const gz = fs.readFileSync(path.join(RACINE, 'resources/bibliotheque', d.slug + '.json.gz'));
    assert.strictEqual(gz.length, c.taille);
    assert.strictEqual(zlib.gunzipSync(gz).toString('utf8'), json);
    const script = fs.readFileSync(path.join(RACINE, 'pages/bibliotheque', d.slug + '.js'), 'utf8');
    assert.strictEqual(script.slice(script.indexOf('] = ') + 4, script.lastIndexOf(';')), json);
  }
  const travail = JSON.parse(fs.readFileSync(path.join(RACINE, 'tests/web/depot/codes/code-du-travail.json'), 'utf8'));
  assert.strictEqual(travail.articles.filter(a => a[0].startsWith('L1235')).length, 21);
  assert.ok(travail.articles.find(a => a[0] === 'L1235-3')[1].includes('\n0 | Sans objet | 1\n'));
});
