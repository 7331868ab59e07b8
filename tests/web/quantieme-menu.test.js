// Le menu « Enregistrer et imprimer » de Dodevozez dans Chromium : au format téléphone il devient une
// feuille en bas de l'écran dont chaque choix s'atteint (elle défile, pas la page derrière) ; à toute
// largeur, le focus qui en sort par Tab le ferme.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { ouvrirQuantieme, choisir } = require('./quantieme-commun.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

// Les choix visibles du menu ouvert.
const choix = (page) => page.locator('#menu-export [data-fn]:visible');

for (const [largeur, hauteur] of [[390, 844], [390, 600], [820, 560]]) {
  test(`feuille du menu à ${largeur} × ${hauteur} : chaque choix atteint, la page derrière ne bouge pas`, async () => {
    const page = await ouvrirQuantieme(nav, '', { contexte: { viewport: { width: largeur, height: hauteur } } });
    await choisir(page, 'ipayer');
    await page.click('#bt-menu');
    const n = await choix(page).count();
    assert.ok(n >= 10, 'tous les groupes, « Imprimer » compris');
    const defilementPage = await page.evaluate(() => window.scrollY);
    // La molette sur la feuille la fait défiler elle-même.
    const feuille = await page.locator('#menu-export').boundingBox();
    await page.mouse.move(feuille.x + feuille.width / 2, feuille.y + 20);
    await page.mouse.wheel(0, 2000);
    await page.waitForTimeout(300);
    assert.ok(await page.evaluate(() => document.getElementById('menu-export').scrollTop) > 0, 'la feuille défile');
    assert.equal(await page.evaluate(() => window.scrollY), defilementPage, 'la page derrière reste où elle était');
    // Chaque choix, amené dans la feuille, est entièrement à l'écran et c'est lui qu'un doigt touche.
    for (let i = 0; i < n; i++) {
      const vu = await choix(page).nth(i).evaluate((b) => {
        b.scrollIntoView({ block: 'nearest' });
        const r = b.getBoundingClientRect();
        const dessus = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        return r.top >= 0 && r.bottom <= window.innerHeight && !!dessus && b.contains(dessus);
      });
      assert.ok(vu, `choix ${i + 1} de ${n} à l'écran`);
    }
    await page.locator('#menu-export [data-fn="imprimerFrise"]').scrollIntoViewIfNeeded();
    assert.ok(await page.locator('#menu-export [data-fn="imprimerFrise"]').isVisible());
    assert.deepEqual(page.erreurs || [], []);
    await page.context().close();
  });
}

test('menu : Tab après le dernier choix le ferme ; Maj+Tab depuis le bouton aussi', async () => {
  for (const [largeur, hauteur] of [[390, 844], [1280, 860]]) {
    const page = await ouvrirQuantieme(nav, '', { contexte: { viewport: { width: largeur, height: hauteur } } });
    await choisir(page, 'ipayer');
    await page.focus('#bt-menu');
    await page.keyboard.press('Enter');
    assert.ok(await page.locator('#menu-export').isVisible());
    // Chaque choix reçoit le focus à son tour (la feuille qui défile peut en prendre un aussi), puis
    // le focus sort : le menu se ferme.
    const n = await choix(page).count();
    const vus = new Set();
    for (let i = 0; i < n + 3; i++) {
      await page.keyboard.press('Tab');
      const ou = await page.evaluate(() => {
        const el = document.activeElement;
        return el.closest('#menu-export') ? el.dataset.fn || el.id : null;
      });
      if (ou === null) break;
      vus.add(ou);
    }
    assert.equal([...vus].filter((x) => x !== 'menu-export').length, n, `${largeur} px : chaque choix atteint par Tab`);
    assert.equal(await page.evaluate(() => !!document.activeElement.closest('#menu-export')), false);
    assert.equal(await page.locator('#menu-export').isVisible(), false, `${largeur} px : le focus sorti, le menu est fermé`);
    assert.equal(await page.evaluate(() => document.getElementById('bt-menu').getAttribute('aria-expanded')), 'false');
    await page.focus('#bt-menu');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await page.locator('#menu-export').isVisible(), false, `${largeur} px : Maj+Tab hors du menu le ferme`);
    await page.context().close();
  }
});
