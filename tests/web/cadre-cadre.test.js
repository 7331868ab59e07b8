// Le cadre commun dans Chromium (édition web) : taille du texte, navigation et ses replis, thème,
// annonce de Commun. Les pages d'outils absentes sont remplacées par de petites pages d'essai.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

// Une page d'essai servie sous le nom d'un outil, avec les scripts partagés voulus.
function pageEssai(corps, scripts = ['navigation.js'], tete = '') {
  return `<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8"><script src="donnees.js"></script>
<script src="balisage.js"></script><script src="taille.js"></script>${tete}<link rel="stylesheet" href="style.css">
${scripts.map(s => `<script src="${s}" defer></script>`).join('')}</head>
<body><script src="theme.js"></script>${corps}</body></html>`;
}

async function servirEssai(page, nom, html) {
  await page.route(nav.base + nom + '*', route => route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html }));
}

test('taille : 1.25 enregistré, fenêtre de 1800 px', async () => {
  const page = await nav.nouvellePage({ viewport: { width: 1800, height: 900 } });
  await page.addInitScript(() => localStorage.setItem('ordalis_taille', '1.25'));
  await page.goto(nav.base + 'Hub.html');
  const r = await page.evaluate(() => ({
    choix: window.ORDALIS_TAILLE,
    ech: document.documentElement.style.getPropertyValue('--ech'),
    police: document.documentElement.style.fontSize,
    calculee: getComputedStyle(document.documentElement).fontSize,
  }));
  assert.deepEqual(r, { choix: 1.3, ech: '1.378', police: '22.048px', calculee: '22.048px' });
  await page.setViewportSize({ width: 1200, height: 900 });
  await page.waitForFunction(() => document.documentElement.style.getPropertyValue('--ech') === '1.3');
  assert.equal(page.erreurs, undefined);
  await page.context().close();
});

test('navigation de l’accueil : lien, menu des deux familles, taille du texte, sans onglets', async () => {
  const page = await nav.nouvellePage();
  await page.goto(nav.base + 'Hub.html');
  const accueil = page.locator('[data-ordalis-nav] a.qvn-accueil');
  assert.equal(await accueil.getAttribute('href'), 'Hub.html');
  assert.equal(await accueil.locator('.qvn-texte').textContent(), 'Accueil');
  const menu = page.locator('[data-ordalis-nav] button.qvn-menu');
  assert.equal(await menu.getAttribute('aria-expanded'), 'false');
  await menu.click();
  assert.equal(await menu.getAttribute('aria-expanded'), 'true');
  assert.deepEqual(await page.locator('.qvn-famille .qvn-titre').allTextContents(), ['Étudier', 'Pratiquer']);
  assert.deepEqual(await page.locator('.qvn-lien').evaluateAll(l => l.map(a => a.getAttribute('href'))),
    ['flashcards.html', 'fiches-arret.html', 'codes.html', 'diligences.html', 'considerant.html', 'quantieme.html']);
  await page.locator('.qvn-tailles button', { hasText: '130 %' }).click();
  assert.equal(await page.evaluate(() => localStorage.getItem('ordalis_taille')), '1.3');
  assert.equal(await page.evaluate(() => document.documentElement.style.getPropertyValue('--ech')), '1.3');
  await page.keyboard.press('Escape');
  assert.equal(await menu.getAttribute('aria-expanded'), 'false');
  assert.equal(await page.locator('[data-ordalis-outils] a').count(), 0);
  assert.equal(page.erreurs, undefined);
  await page.context().close();
});

test('onglets de la famille pratique et repli du bouton de recherche', async () => {
  const corps = '<header class="barre"><span data-ordalis-nav></span><span data-ordalis-outils></span></header><main style="height:3000px">x</main>';
  const cas = [ // ce que la page publie, ce que le bouton doit faire
    ['', 'navigue'],
    ['<script>window.openCmd = () => { window.appel = "openCmd"; };</script>', 'openCmd'],
    ['<script>window.openCmd = () => { window.appel = "openCmd"; }; window.OrdalisPalette = { ouvrir() { window.appel = "palette"; } };</script>', 'palette'],
  ];
  for (const [tete, attendu] of cas) {
    const page = await nav.nouvellePage();
    await servirEssai(page, 'quantieme.html', pageEssai(corps, ['navigation.js'], tete));
    await page.goto(nav.base + 'quantieme.html');
    const onglets = page.locator('[data-ordalis-outils] a');
    assert.deepEqual(await onglets.evaluateAll(l => l.map(a => [a.getAttribute('href'), a.getAttribute('aria-current')])),
      [['diligences.html', null], ['considerant.html', null], ['quantieme.html', 'page']]);
    assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('header.barre')).position), 'sticky');
    const hauteur = await page.evaluate(() => document.documentElement.style.getPropertyValue('--h-barre'));
    assert.match(hauteur, /^[1-9]\d*px$/);
    await page.locator('.qvn-chercher').click();
    if (attendu === 'navigue') {
      await page.waitForURL(/Hub\.html#recherche-globale$/);
    } else {
      assert.equal(await page.evaluate(() => window.appel), attendu);
    }
    await page.context().close();
  }
});

test('thème : drapeau enregistré, libellés, bascule ; sans drapeau, le système sans rien écrire', async () => {
  const page = await nav.nouvellePage();
  await page.addInitScript(() => { if (!sessionStorage.getItem('vu')) { sessionStorage.setItem('vu', '1'); localStorage.setItem('droit_sombre', '1'); } });
  await page.goto(nav.base + 'Hub.html');
  const bouton = page.locator('#theme-toggle');
  assert.equal(await page.evaluate(() => document.body.classList.contains('sombre')), true);
  assert.equal((await bouton.textContent()).trim(), 'Jour');
  assert.equal(await bouton.getAttribute('title'), 'Revenir au thème clair');
  assert.equal(await bouton.locator('svg').count(), 1);
  await bouton.click();
  assert.equal(await page.evaluate(() => [document.body.classList.contains('sombre'), localStorage.getItem('droit_sombre')].join()), 'false,0');
  assert.equal((await bouton.textContent()).trim(), 'Nuit');
  assert.equal(await bouton.getAttribute('title'), 'Passer au thème sombre');
  assert.deepEqual(await page.evaluate(() => [OrdalisTheme.libelle(true).mot, OrdalisTheme.libelle(false).mot]), ['Jour', 'Nuit']);
  await page.context().close();

  const sombre = await nav.nouvellePage({ colorScheme: 'dark' });
  await sombre.goto(nav.base + 'Hub.html');
  assert.equal(await sombre.evaluate(() => document.body.classList.contains('sombre')), true);
  assert.equal(await sombre.evaluate(() => localStorage.getItem('droit_sombre')), null);
  await sombre.context().close();
});

test('Commun.annoncer : un seul message, remplacé, effacé 4,2 s après le dernier appel', async () => {
  const page = await nav.nouvellePage();
  await page.clock.install({ time: new Date('2026-05-12T10:00:00') });
  await servirEssai(page, 'flashcards.html', pageEssai('<main></main>', [], '<script src="commun.js"></script>'));
  await page.goto(nav.base + 'flashcards.html');
  await page.clock.pauseAt(new Date('2026-05-12T10:01:00'));
  assert.equal(await page.evaluate(() => typeof Commun === 'object' && window.Commun === undefined), true);
  await page.evaluate(() => Commun.annoncer('<b>a</b>'));
  await page.clock.runFor(1000);
  await page.evaluate(() => Commun.annoncer('b'));
  const annonce = page.locator('[role="status"]');
  assert.equal(await annonce.count(), 1);
  assert.equal(await annonce.textContent(), 'b');
  assert.equal(await annonce.getAttribute('aria-live'), 'polite');
  await page.clock.runFor(4000);
  assert.equal(await annonce.isVisible(), true, 'encore là à 4 s');
  await page.clock.runFor(600);
  assert.equal(await annonce.isVisible(), false, 'effacé après 4,2 s');
  await page.evaluate(() => Commun.annoncer('<img src=x onerror="window.pris=1">'));
  assert.equal(await annonce.textContent(), '<img src=x onerror="window.pris=1">');
  assert.equal(await page.locator('[role="status"] img').count(), 0);
  await page.context().close();
});

test('mises en page communes : mise-cote à 1280 et 1199 px, filtres repliés sur téléphone', async () => {
  const corps = `<main class="mise-cote"><aside id="col" class="card barre"><div class="barre-filtres"><input aria-label="f"></div>
<p class="barre-note">note</p></aside><section id="contenu" class="card">contenu</section></main>`;
  const mesure = () => {
    const c = document.getElementById('col').getBoundingClientRect();
    const s = document.getElementById('contenu').getBoundingClientRect();
    return { largeur: c.width, gouttiere: s.left - c.right, empile: s.top >= c.bottom };
  };
  for (const [largeur, attendu] of [[1280, { largeur: 320, gouttiere: 40, empile: false }], [1199, { empile: true }]]) {
    const page = await nav.nouvellePage({ viewport: { width: largeur, height: 800 } });
    await servirEssai(page, 'codes.html', pageEssai(corps, [], '<script src="commun.js"></script>'));
    await page.goto(nav.base + 'codes.html');
    const m = await page.evaluate(mesure);
    for (const [k, v] of Object.entries(attendu)) assert.equal(m[k], v, `${largeur} px : ${k}`);
    assert.equal(await page.isVisible('.barre-replier'), false);
    await page.context().close();
  }
  const tel = await nav.nouvellePage({ viewport: { width: 400, height: 800 } });
  await servirEssai(tel, 'codes.html', pageEssai(corps, [], '<script src="commun.js"></script>'));
  await tel.goto(nav.base + 'codes.html');
  const bouton = tel.locator('.card.barre > button.barre-replier');
  assert.equal(await bouton.textContent(), 'Filtres et actions');
  assert.equal(await tel.isVisible('.barre-filtres'), false);
  await bouton.click();
  assert.equal(await tel.isVisible('.barre-filtres'), true);
  assert.equal(await bouton.getAttribute('aria-expanded'), 'true');
  await tel.context().close();
});
