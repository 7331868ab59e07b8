// Les liens vers la base légale (Légifrance et Codes & articles), chargés tels qu'ils sont livrés.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');

const REFERENTIEL = 'pages/quantieme-referentiel.js';
const LIENS = 'pages/quantieme/liens.js';
const CATALOGUE = { ORDALIS_CATALOGUE: { version: 1, source: 'essai', codes: ['CIV', 'CPC', 'TRAV', 'CPCE', 'CONSO', 'PEN'].map((ref) => ({ ref })) } };

// Les seules lignes d'identifiants dont les valeurs sont fixées : la table complète peut grandir
// sans changer ces cas.
const IDENTIFIANTS = {
  'CPC|538': 'LEGIARTI000006410858', 'CPC|908': 'LEGIARTI000048869023', 'C. civ.|1240': 'LEGIARTI000032041571',
  'C. trav.|L1232-2': 'LEGIARTI000006901000', 'CJA|L521-2': 'LEGIARTI000006449327',
};
const avecTout = charger([REFERENTIEL, LIENS], { globals: { ...CATALOGUE, LIENS_LEGIFRANCE: IDENTIFIANTS } });
const sansIdentifiants = charger([REFERENTIEL, LIENS], { globals: CATALOGUE });
const sansCatalogue = charger([REFERENTIEL, LIENS], { globals: { LIENS_LEGIFRANCE: IDENTIFIANTS } });
const livre = charger([REFERENTIEL, 'pages/liens-legifrance.js', LIENS], { globals: CATALOGUE });

const ARTICLE = 'https://www.legifrance.gouv.fr/codes/article_lc/';
const recherche = (q) => 'https://www.legifrance.gouv.fr/search/all?tab_selection=all&searchField=ALL&query=' +
  encodeURIComponent(q) + '&page=1&init=true';

test('chaque forme de base légale', () => {
  const cas = [ // texte, requête, lien officiel, lien « lire »
    ['art. 908 CPC', 'article 908 code de procédure civile', ARTICLE + 'LEGIARTI000048869023', 'codes.html#code=CPC&art=908'],
    ['art. L.1232-2 C. trav.', 'article L.1232-2 code du travail', ARTICLE + 'LEGIARTI000006901000', 'codes.html#code=TRAV&art=L1232-2'],
    ['art. 538, 571 et 572 CPC', 'article 538 code de procédure civile', ARTICLE + 'LEGIARTI000006410858', 'codes.html#code=CPC&art=538'],
    ['art. 1240 C. civ.', 'article 1240 code civil', ARTICLE + 'LEGIARTI000032041571', 'codes.html#code=CIV&art=1240'],
    ['art. L.722-1 et R.722-1 C. consom.', 'article L.722-1 code de la consommation',
      recherche('article L.722-1 code de la consommation'), 'codes.html#code=CONSO&art=L722-1'],
    ['art. L.153-1 CPCE', "article L.153-1 code des procédures civiles d'exécution",
      recherche("article L.153-1 code des procédures civiles d'exécution"), 'codes.html#code=CPCE&art=L153-1'],
    ['art. R. * 142-6 CSS', 'article R.142-6 code de la sécurité sociale',
      recherche('article R.142-6 code de la sécurité sociale'), null],  // CSS absent du catalogue d'essai
    ['art. 1792-4-1 C. civ.', 'article 1792-4-1 code civil', recherche('article 1792-4-1 code civil'), 'codes.html#code=CIV&art=1792-4-1'],
    ['art. 24 loi du 6 juillet 1989', '24 loi du 6 juillet 1989', recherche('24 loi du 6 juillet 1989'), null],
    ['art. 15 I loi du 6 juillet 1989', '15 I loi du 6 juillet 1989',
      'https://www.legifrance.gouv.fr/search/all?tab_selection=all&searchField=ALL&query=15%20I%20loi%20du%206%20juillet%201989&page=1&init=true', null],
    ['Cass. soc., 10 juillet 2019, n° 18-11.528', 'Cass. soc., 10 juillet 2019, n° 18-11.528',
      recherche('Cass. soc., 10 juillet 2019, n° 18-11.528'), null],
    ['règlement du C. com.', 'règlement du C. com.', recherche('règlement du C. com.'), null],  // code sans numéro
    ['art. 121-3 C. pén.', null, null, 'codes.html#code=PEN&art=121-3'],  // code pénal : bibliothèque seulement
    ['art. 121-3 C. pén., loi du 10 juillet 2000', '121-3 C. pén., loi du 10 juillet 2000',
      recherche('121-3 C. pén., loi du 10 juillet 2000'), 'codes.html#code=PEN&art=121-3'],
    ['clause contractuelle', null, null, null],
    ['art. 33 RGPD', null, null, null],
    ['art. 50 Convention CIRDI', null, null, null],
    ['art. L.521-2 CJA', 'article L.521-2 code de justice administrative', ARTICLE + 'LEGIARTI000006449327', null],
    ['art. l. 1232-2 C. trav.', 'article l.1232-2 code du travail', ARTICLE + 'LEGIARTI000006901000', 'codes.html#code=TRAV&art=L1232-2'],
    ['—', null, null, null],
    ['', null, null, null],
    [undefined, null, null, null],
  ];
  for (const [texte, requete, officiel, lire] of cas) {
    assert.equal(avecTout.Quantieme.requeteLegifrance(texte), requete, `requête : ${texte}`);
    assert.equal(avecTout.Quantieme.lienLegifrance(texte), officiel, `officiel : ${texte}`);
    assert.equal(avecTout.Quantieme.lienBiblio(texte), lire, `lire : ${texte}`);
  }
});

test('la table livrée des identifiants sert les lignes fixées', () => {
  for (const [cleLien, id] of Object.entries(IDENTIFIANTS)) {
    const [abr, numero] = cleLien.split('|');
    assert.equal(livre.Quantieme.lienLegifrance(`art. ${numero} ${abr}`), ARTICLE + id, cleLien);
  }
});

test('sans table des identifiants, une recherche ; sans catalogue, pas de « lire »', () => {
  assert.equal(sansIdentifiants.Quantieme.lienLegifrance('art. 908 CPC'), recherche('article 908 code de procédure civile'));
  assert.equal(sansIdentifiants.Quantieme.lienBiblio('art. 908 CPC'), 'codes.html#code=CPC&art=908');
  assert.equal(sansCatalogue.Quantieme.lienBiblio('art. 908 CPC'), null);
  assert.equal(sansCatalogue.Quantieme.lienLegifrance('art. 908 CPC'), ARTICLE + 'LEGIARTI000048869023');
  const douteux = charger([REFERENTIEL, LIENS], {
    globals: { LIENS_LEGIFRANCE: { 'CPC|908': 'javascript:alert(1)', 'CPC|909': 'LEGIARTI000000000001' } },
  });
  assert.equal(douteux.Quantieme.lienLegifrance('art. 908 CPC'), recherche('article 908 code de procédure civile'),
    "seul un identifiant LEGIARTI devient une adresse");
  assert.equal(douteux.Quantieme.lienLegifrance('art. 909 CPC'), ARTICLE + 'LEGIARTI000000000001');
});

test('balisage : liens, échappement, texte sans lien', () => {
  assert.equal(String(avecTout.Quantieme.refHTML('art. 908 CPC')),
    '<a class="lf" href="https://www.legifrance.gouv.fr/codes/article_lc/LEGIARTI000048869023" target="_blank" ' +
    'rel="noopener noreferrer">art. 908 CPC</a> <a class="lf-lire" href="codes.html#code=CPC&amp;art=908" ' +
    'title="Lire l&#39;article dans Codes &amp; articles">lire</a>');
  assert.equal(String(sansCatalogue.Quantieme.refHTML('art. 908 CPC', ' (appel)')),
    '<a class="lf" href="https://www.legifrance.gouv.fr/codes/article_lc/LEGIARTI000048869023" target="_blank" ' +
    'rel="noopener noreferrer">art. 908 CPC (appel)</a>');
  assert.equal(String(avecTout.Quantieme.refHTML('clause <b>"contractuelle"</b> & annexe')),
    'clause &lt;b&gt;&quot;contractuelle&quot;&lt;/b&gt; &amp; annexe');
  assert.equal(String(avecTout.Quantieme.refHTML('—')), '—');
  assert.equal(String(avecTout.Quantieme.refHTML(undefined)), '');
  const html = String(avecTout.Quantieme.refHTML('art. 24 loi du 6 juillet 1989 <img src=x onerror=alert(1)>'));
  assert.ok(!html.includes('<img'), html);
  assert.ok(html.includes('&lt;img'), html);
});
