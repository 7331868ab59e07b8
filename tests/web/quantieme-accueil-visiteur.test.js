// Dodevozez comme le découvre un nouveau venu, dans Chromium : dossier reçu (lien, fichier, agenda)
// aussi modifiable qu'un dossier choisi, tutoriel modal qui garde le focus et ne s'ouvre plus une fois
// l'écran changé, panneau au-dessus de la barre, « Modifier la date » qui ouvre le calendrier en vue,
// « ? » qui suit son bouton, légende espacée.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { ouvrirQuantieme, choisir } = require('./quantieme-commun.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const Z_FRAIS = '#z=PYiOwiHQxFgiOByN5jMpkOpyMsDERpOBhPJlOQigxkMsUOR0iIyGAyGwtGAzkoyjIiNBlh0QHQiGA5HQwGEqMhvOZzNMXiM3NJzOhhN0LgYwgxhNhzMNFmkGMZhORuMsfmEqqhhOBlOcDPZ9gxzOpwhBpNplrcDLZdgxwnkLrg6tR9A';
const boutons = (page) => page.evaluate(() => ['bt-dossier', 'bt-nouveau'].map((id) => document.getElementById(id).disabled));

test('un dossier reçu par lien, par fichier ou depuis l’agenda se nomme et se modifie', async () => {
  const lien = await ouvrirQuantieme(nav, Z_FRAIS, { stockage: {} });
  await lien.waitForSelector('#resultat:not([hidden])');
  assert.deepEqual(await boutons(lien), [false, false]);
  await lien.click('#bt-dossier');
  await lien.waitForSelector('#panneau:not([hidden])');
  await lien.context().close();

  // Fichier déposé, puis retour à l'accueil : les boutons suivent.
  const page = await ouvrirQuantieme(nav);
  assert.deepEqual(await boutons(page), [true, true]);
  const etat = await ouvrirQuantieme(nav).then(async (p) => {
    await choisir(p, 'ipayer');
    const e = await p.evaluate(() => JSON.stringify(Quantieme.etatDossier()));
    await p.context().close();
    return e;
  });
  await page.setInputFiles('#fichier', { name: 'dossier.json', mimeType: 'application/json', buffer: Buffer.from(etat) });
  await page.waitForSelector('#resultat:not([hidden])');
  assert.deepEqual(await boutons(page), [false, false]);
  await page.evaluate(() => Quantieme.actionAccueil());
  assert.deepEqual(await boutons(page), [true, true]);
  await page.context().close();
});

test('tutoriel : boîte modale native, le focus y reste, Échap le ferme', async () => {
  const page = await ouvrirQuantieme(nav, '', { stockage: {}, contexte: { viewport: { width: 860, height: 560 } } });
  await page.waitForSelector('#tutoriel[open]');
  assert.equal(await page.evaluate(() => document.getElementById('tutoriel').matches(':modal')), true);
  // Entièrement visible, au-dessus de la barre du haut.
  const r = await page.evaluate(() => { const b = document.getElementById('tutoriel').getBoundingClientRect(); return [b.top, b.bottom, b.left, b.right]; });
  assert.ok(r[0] >= 0 && r[1] <= 560 && r[2] >= 0 && r[3] <= 860, JSON.stringify(r));
  const [x, y] = await page.evaluate(() => { const b = document.getElementById('tuto-titre').getBoundingClientRect(); return [b.left + 4, b.top + 4]; });
  assert.equal(await page.evaluate(([a, b]) => !!document.elementFromPoint(a, b).closest('#tutoriel'), [x, y]), true);
  // Au-delà du dernier bouton, le focus peut quitter la page (interface du navigateur), jamais
  // rejoindre un élément de la page derrière.
  for (const touche of ['Tab', 'Tab', 'Tab', 'Shift+Tab', 'Shift+Tab', 'Shift+Tab', 'Tab']) {
    await page.keyboard.press(touche);
    assert.equal(await page.evaluate(() => document.activeElement === document.body || !!document.activeElement.closest('#tutoriel')), true, touche);
  }
  assert.equal(await page.evaluate(() => document.getElementById('principal').inert || document.getElementById('recherche').matches(':focus')), false);
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.getElementById('tutoriel').open), false);
  assert.equal(await page.evaluate(() => localStorage.getItem('quantieme_vu')), '1');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'recherche');
  await page.context().close();
});

test('tutoriel : pas d’ouverture quand l’écran a changé avant son délai', async () => {
  const page = await nav.nouvellePage();
  await page.addInitScript(() => {
    // Un dossier calculé dès la fin du démarrage, avant les 400 ms du tutoriel.
    addEventListener('load', () => { Quantieme.choisirProcedure(procedureParId('ipayer')); document.getElementById('bt-voir').click(); });
  });
  await page.clock.install();
  await page.goto(nav.base + 'quantieme.html');
  await page.waitForSelector('#resultat:not([hidden])');
  // Les 400 ms du tutoriel passées sous l'horloge de l'essai : son délai a joué.
  await page.clock.runFor(400);
  assert.equal(await page.evaluate(() => document.getElementById('tutoriel').open), false);
  await page.context().close();
});

test('le panneau « Mon dossier » passe au-dessus de la barre : « × » le ferme sans changer le thème', async () => {
  for (const largeur of [1280, 390]) {
    const page = await ouvrirQuantieme(nav, '', { contexte: { viewport: { width: largeur, height: 844 } } });
    await choisir(page, 'ipayer');
    await page.click('#bt-dossier');
    await page.waitForSelector('#panneau:not([hidden])');
    const sombre = await page.evaluate(() => document.body.classList.contains('sombre'));
    const [x, y] = await page.evaluate(() => { const b = document.getElementById('bt-fermer-panneau').getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; });
    assert.equal(await page.evaluate(([a, b]) => document.elementFromPoint(a, b).closest('button').id, [x, y]), 'bt-fermer-panneau');
    const t = await page.evaluate(() => { const b = document.getElementById('panneau-titre').getBoundingClientRect(); return [b.left + 2, b.top + 2]; });
    assert.equal(await page.evaluate(([a, b]) => document.elementFromPoint(a, b).closest('#panneau-titre') !== null, t), true);
    await page.mouse.click(x, y);
    assert.ok(await page.locator('#panneau').isHidden(), 'largeur ' + largeur);
    assert.equal(await page.evaluate(() => document.body.classList.contains('sombre')), sombre);
    await page.context().close();
  }
});

test('« Modifier la date » ouvre le calendrier, en vue, depuis la carte et depuis le départ du parcours', async () => {
  const page = await ouvrirQuantieme(nav, '', { contexte: { viewport: { width: 860, height: 560 } } });
  await choisir(page, 'ipayer');
  for (const sel of ['#hero [data-action="modifier-date"]', '#suite [data-action="modifier-date"]']) {
    if (sel.startsWith('#suite')) {
      await page.click('#bt-voir');
      await page.waitForSelector('#resultat:not([hidden])');
      // La ligne du départ, ouverte (elle se replie avec les étapes passées).
      await page.evaluate(() => { Quantieme.app.vue.ouverte = 'depart'; Quantieme.app.vue.faitesOuvert = true; Quantieme.rafraichir(); });
    }
    await page.locator(sel).first().click();
    await page.locator('#calendrier').waitFor({ state: 'visible' });
    const r = await page.evaluate(() => { const b = document.getElementById('calendrier').getBoundingClientRect(); return [b.top, b.bottom]; });
    const barre = await page.evaluate(() => document.getElementById('barre').getBoundingClientRect().bottom);
    assert.ok(r[0] >= barre && r[1] <= 560, sel + ' ' + JSON.stringify([barre, r]));
    await page.keyboard.press('Escape');
  }
  await page.context().close();
});

test('le « ? » suit son bouton ; la légende garde l’espace avant ses deux-points', async () => {
  const page = await ouvrirQuantieme(nav);
  const q = await page.evaluate(() => ['bt-agenda', 'bt-aide'].map((id) => {
    const b = document.getElementById(id).nextElementSibling;
    return [b.className, b.getBoundingClientRect().width > 0];
  }));
  assert.deepEqual(q, [['aide-q', false], ['aide-q', true]]);
  await page.evaluate(() => { Quantieme.app.portefeuille.push({}); Quantieme.montrerEcran('accueil'); });
  assert.equal(await page.evaluate(() => document.getElementById('bt-agenda').nextElementSibling.getBoundingClientRect().width > 0), true);
  await page.evaluate(() => { Quantieme.app.portefeuille.length = 0; Quantieme.montrerEcran('accueil'); });

  await choisir(page, 'ipayer');
  await page.evaluate(() => { document.getElementById('guide').hidden = false; });
  // Entre le terme et « : », la place d'une espace.
  const ecarts = await page.evaluate(() => [...document.querySelectorAll('#guide dd')].map((dd) => {
    const dt = dd.previousElementSibling.getBoundingClientRect();
    const r = document.createRange();
    const t = dd.firstChild;
    const i = t.textContent.indexOf(':');
    r.setStart(t, i); r.setEnd(t, i + 1);
    return [dd.previousElementSibling.textContent, Math.round(r.getBoundingClientRect().left - dt.right)];
  }));
  assert.equal(ecarts.length, 4);
  for (const [terme, ecart] of ecarts) assert.ok(ecart >= 3, terme + ' : ' + ecart + ' px');
  assert.equal(ecarts[3][0], 'Décision attendue, délai d\'un tiers');
  await page.context().close();
});
