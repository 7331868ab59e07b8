// Les recherches de la bibliothèque dans l'édition web, sur le vrai Code du travail : numéro exact,
// débuts de numéro (40 au plus), mots, une frappe rapide qui ne lance qu'une recherche, et une
// recherche lente qui n'écrase jamais la suivante.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { ouvrirCodes, entete } = require('./codes-commun.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const etatDans = page => page.locator('#biblioDansEtat').innerText();
async function dansCode(page, q) {
  await page.fill('#biblioDansQ', q);
  await page.press('#biblioDansQ', 'Enter');
  await page.waitForFunction(() => !document.getElementById('biblioDansEtat').hidden);
}
const aDesResultats = page => page.waitForFunction(() => /résultat/.test(document.querySelector('#biblioContenu > .b-tete h2')?.textContent || ''), null, { timeout: 30000 });

test('dans le Code du travail : numéro exact, débuts de numéro, mots, Échap', async () => {
  const { page } = await ouvrirCodes(nav, '#code=TRAV');
  await page.waitForSelector('#biblioDansQ', { timeout: 20000 });
  const cas = [
    ['L1235-3', 'Art. L1235-3 : ouvert dans le plan, ci-dessous.', 0],
    ['L123', 'Pas d\'article L123 exactement : les 40 premiers articles commencent ainsi.', 40],
    ['L1235', 'Pas d\'article L1235 exactement : 21 articles commencent ainsi.', 21],
    ['art. L. 1235-3', 'Art. L1235-3 : ouvert dans le plan, ci-dessous.', 0],
    ['L9999', 'Aucun article L9999 dans ce code, ni de texte « L9999 ».', 0],
    ['zzzyxq', 'Aucun article de ce code ne contient « zzzyxq ». Essayez un autre mot ou un numéro.', 0],
  ];
  for (const [q, etat, lignes] of cas) {
    await dansCode(page, q);
    assert.equal(await etatDans(page), etat, q);
    assert.equal(await page.locator('#biblioDansRes > li').count(), lignes, q);
  }
  await dansCode(page, 'L123');
  assert.deepEqual(await page.locator('#biblioDansRes .b-res b').first().innerText(), 'Art. L1231-1 C. trav.');
  // Un clic sur une ligne ouvre l'article dans le plan, « Revenir aux résultats » les rend.
  await page.click('#biblioDansRes .b-res >> nth=1');
  assert.equal(await page.locator('.b-art.cible').count(), 1);
  assert.equal(await page.locator('#biblioDansRes').isHidden(), true);
  await page.click('[data-retour-res]');
  await page.waitForSelector('#biblioDansRes:not([hidden])');
  assert.equal(await page.locator('#biblioDansRes > li').count(), 40);
  await dansCode(page, 'licenciement économique');
  assert.match(await etatDans(page), /^60 premiers articles pour « licenciement économique » dans ce code\.$/);
  assert.ok(await page.locator('#biblioDansRes mark').count() > 0);
  await page.press('#biblioDansQ', 'Escape');
  assert.equal(await page.inputValue('#biblioDansQ'), '');
  assert.equal(await page.locator('.b-plan').isVisible(), true);
  assert.equal(await page.locator('#biblioDansEtat').isHidden(), true);
  await page.context().close();
});

test('entre les codes : numéro, citation, mots, portée', async () => {
  const { page } = await ouvrirCodes(nav, '#codes');
  await page.waitForSelector('#biblioCodes .b-code');
  await page.fill('#biblioQ', 'L1235-3');
  await aDesResultats(page);
  assert.equal(await entete(page), '1 résultat\npour « L1235-3 » dans 3 codes (1 autre à télécharger)');
  await page.fill('#biblioQ', 'art. L. 1411-1 C. trav.');
  await page.waitForFunction(() => /L1411-1/.test(document.querySelector('#biblioContenu .b-res')?.textContent || ''));
  assert.equal(await entete(page), '1 résultat\npour « art. L. 1411-1 C. trav. » dans 3 codes (1 autre à télécharger)');
  await page.selectOption('#biblioPortee', 'code-des-relations-entre-le-public-et-l-administration');
  await page.waitForFunction(() => /dans le Code des relations/.test(document.querySelector('#biblioContenu .b-tete')?.textContent || ''));
  // Le Code du travail cité hors de la portée : pas de numéro, les mots « l-1411-1 », « trav »…
  assert.match(await entete(page), /^Aucun résultat\npour « art\. L\. 1411-1 C\. trav\. » dans le Code des relations entre le public et l'administration$/);
  await page.selectOption('#biblioPortee', '');
  await page.fill('#biblioQ', 'rupture conventionnelle');
  await page.waitForFunction(() => /rupture conventionnelle/.test(document.querySelector('#biblioContenu .b-tete')?.textContent || ''));
  assert.equal(await entete(page), '60 premiers résultats\npour « rupture conventionnelle » dans 3 codes (1 autre à télécharger)');
  // Un clic sur un résultat ouvre son code à l'article.
  const num = (await page.locator('#biblioContenu .b-res b').first().innerText()).replace(/^Art\. (\S+).*$/s, '$1');
  await page.click('#biblioContenu .b-res >> nth=0');
  await page.waitForSelector('.b-art.cible');
  assert.equal(await page.locator('.b-art.cible h3').innerText(), 'Art. ' + num);
  assert.equal(await page.inputValue('#biblioQ'), '');
  await page.context().close();
});

test('frappe rapide : une seule recherche ; une recherche lente n’écrase pas la suivante', async () => {
  let lent = null;
  const { page } = await ouvrirCodes(nav, '#codes', { avant: async p => {
    await p.route('**/bibliotheque/code-du-travail.js', async route => {
      lent = new Promise(r => setTimeout(r, 2500));
      await lent;
      await route.continue();
    });
  } });
  await page.waitForSelector('#biblioCodes .b-code');
  await page.evaluate(() => {
    window.recherches = 0;
    new MutationObserver(() => { if (document.getElementById('biblioAvance') && !window.vu) { window.vu = 1; window.recherches++; } if (!document.getElementById('biblioAvance')) window.vu = 0; })
      .observe(document.getElementById('biblioContenu'), { childList: true, subtree: true });
  });
  await page.type('#biblioQ', 'resp', { delay: 20 });
  await page.waitForTimeout(100);
  await page.type('#biblioQ', 'onsabilite', { delay: 20 });
  await page.waitForFunction(() => window.recherches > 0);
  // La première recherche attend le code lent ; la seconde, sur un seul code, répond avant.
  await page.waitForTimeout(400);
  assert.equal(await page.evaluate(() => window.recherches), 1);
  await page.selectOption('#biblioPortee', 'code-des-relations-entre-le-public-et-l-administration');
  await page.waitForFunction(() => /dans le Code des relations/.test(document.querySelector('#biblioContenu .b-tete')?.textContent || ''), null, { timeout: 20000 });
  assert.ok(lent, 'le code lent a été demandé');
  await lent;
  await page.waitForTimeout(1500);
  assert.match(await entete(page), /^(Aucun résultat|\d+( premiers)? résultats?)\npour « responsabilite » dans le Code des relations entre le public et l'administration$/);
  await page.context().close();
});
