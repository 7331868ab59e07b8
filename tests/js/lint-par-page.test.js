// eslint.config.js: each page script is linted with the names of the pages that load it, and no
// other page's; the tests that drive a page see that page's names; page scripts keep to a line length.
// Each case lints a short text as if it were the named file, with the project's own configuration.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('path');
const { ESLint } = require('eslint');

const RACINE = path.resolve(__dirname, '..', '..');
const eslint = new ESLint({ cwd: RACINE });
const diligences = Object.values(require('./noms-publies-diligences.json')).flat();

async function fautes(fichier, texte) {
  const [r] = await eslint.lintText(texte, { filePath: path.join(RACINE, fichier) });
  return r.messages.map((m) => `${m.ruleId} ${m.message}`);
}

test('un script ne lit que les noms publiés sur toutes ses pages', async () => {
  const zez = diligences[0];
  const cas = [ // fichier, texte, nom refusé (null : aucun)
    ['pages/quantieme/app.js', 'renderCtr();\n', 'renderCtr'],
    ['pages/quantieme/app.js', `${zez};\n`, zez],
    ['pages/quantieme/app.js', 'Quantieme.demarrer(); agendaIcs.evenement(); html``;\n', null],
    ['pages/diligences/4-outils.js', `Quantieme.demarrer(); ${zez};\n`, 'Quantieme'],
    ['pages/diligences/4-outils.js', `${zez}; ordalisCoffre; ordalisNatif;\n`, null],
    // Shared by several pages: what one of them lacks is refused (palette.js is not on Hub.html).
    ['pages/fouille.js', 'OrdalisPalette.ouvrir();\n', 'OrdalisPalette'],
    ['pages/navigation.js', 'Quantieme.demarrer();\n', 'Quantieme'],
    ['pages/navigation.js', 'html``; ordalisCoffre; OrdalisIcone;\n', null],
    ['pages/commun.js', 'ORDALIS_CATALOGUE;\n', 'ORDALIS_CATALOGUE'],
    ['pages/bibliotheque.js', 'ORDALIS_CATALOGUE; Commun;\n', null],
    // A script on no page sees only the browser's globals.
    ['pages/cours.js', 'html``;\n', 'html'],
  ];
  for (const [fichier, texte, refuse] of cas) {
    const f = await fautes(fichier, texte);
    if (refuse) assert.deepStrictEqual(f, [`no-undef '${refuse}' is not defined.`], `${fichier} : ${texte}`);
    else assert.deepStrictEqual(f, [], `${fichier} : ${texte}`);
  }
});

test('un essai qui conduit une page y lit les noms de cette page, sous Node', async () => {
  const cas = [
    ['tests/web/quantieme-x.test.js', 'globalThis.page.evaluate(() => renderCtr());\n', ['renderCtr']],
    ['tests/web/quantieme-x.test.js', 'require("fs"); process.exit; globalThis.page.evaluate(() => Quantieme.app);\n', []],
    ['tests/web/codes-x.test.js', 'globalThis.page.evaluate(() => Quantieme.app);\n', ['Quantieme']],
    ['tests/js/x.test.js', 'require("fs"); document.title; Quantieme;\n', ['document', 'Quantieme']],
    ['bench/tableau.js', 'window;\n', []],
  ];
  for (const [fichier, texte, refuses] of cas) {
    const f = (await fautes(fichier, texte)).filter((m) => m.startsWith('no-undef'));
    assert.deepStrictEqual(f, refuses.map((n) => `no-undef '${n}' is not defined.`), `${fichier} : ${texte}`);
  }
});

test('la longueur des lignes des scripts de page, fragments compris', async () => {
  const ligne = (n) => `const a = [${'1, '.repeat(n)}];\n`;  // 13 + 3n characters
  const cas = [ // fichier, longueur refusée
    ['pages/aide.js', true],
    ['pages/diligences/src/suivi/graphe.js', true],
    ['pages/donnees/src/2-coffre.js', true],
    ['tools/gen-codes.js', false],
  ];
  const trop = async (fichier, n) => (await fautes(fichier, ligne(n))).filter((m) => m.startsWith('max-len')).length;
  for (const [fichier, refuse] of cas) {
    assert.strictEqual(await trop(fichier, 35), 0, `${fichier} : 118 caractères`);
    assert.strictEqual(await trop(fichier, 36), refuse ? 1 : 0, `${fichier} : 121 caractères`);
  }
});
