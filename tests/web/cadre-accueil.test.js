// L'accueil (profil, rappels, recherche commune, vue du jour), la palette de commandes, l'aide
// contextuelle, les pages de redirection et l'inscription du service worker.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

function jourLocal() { return jour(0); }
// Les dates du navigateur (fuseau Europe/Paris), quel que soit le fuseau de Node.
function jour(decalage) {
  const [a, m, j] = new Intl.DateTimeFormat('en-CA', { timeZone: 'Europe/Paris' }).format(new Date()).split('-').map(Number);
  return new Date(Date.UTC(a, m - 1, j + decalage)).toISOString().slice(0, 10);
}

// Les magasins posés avant le premier script de la page, une seule fois par contexte.
async function avecMagasin(page, cles) {
  await page.addInitScript(cles => {
    if (sessionStorage.getItem('pose')) return;
    sessionStorage.setItem('pose', '1');
    for (const [k, v] of Object.entries(cles)) localStorage.setItem(k, v);
  }, cles);
}

const BASE = {
  'sj-profiles': JSON.stringify([{ id: 'p1', name: 'Cabinet' }]),
  'sjp-p1-data': JSON.stringify({ soc: [], cons: [], ctr: [],
    lit: [{ ref: 'LIT-0001', obj: 'Litige Martin <b>', stat: 'Actif', aud: jour(2), events: [] }] }),
};

test('accueil : profil, compte des outils, vue du jour, liens', async () => {
  const page = await nav.nouvellePage();
  await avecMagasin(page, { ...BASE, ordalis_profil: 'etudier' });
  await page.goto(nav.base + 'Hub.html');
  assert.equal(await page.isChecked('#profil input[value="etudier"]'), true);
  await page.check('#profil input[value="exercer"]');
  assert.equal(await page.evaluate(() => localStorage.getItem('ordalis_profil')), 'exercer');
  await page.check('#profil input[value=""]');
  assert.equal(await page.evaluate(() => localStorage.getItem('ordalis_profil')), '');
  assert.equal(await page.textContent('a[href="diligences.html"] .compte-liste'), '1 profil');
  const jourLien = page.locator('#aujourdhui a');
  assert.equal(await jourLien.textContent(), 'Audience : Litige Martin <b>');
  assert.equal(await jourLien.getAttribute('href'), 'diligences.html#pf=p1&lit=LIT-0001');
  assert.equal(await page.getAttribute('a[href="confidentialite.html"]', 'href'), 'confidentialite.html');
  for (const outil of ['flashcards.html', 'fiches-arret.html', 'codes.html', 'diligences.html', 'considerant.html', 'quantieme.html']) {
    assert.equal(await page.locator(`.hub-tuiles a[href="${outil}"]`).count(), 1, outil);
  }
  assert.equal(page.erreurs, undefined);
  await page.context().close();
});

test('accueil : recherche commune, Ctrl+K et l’adresse #recherche-globale', async () => {
  const page = await nav.nouvellePage();
  await avecMagasin(page, BASE);
  await page.goto(nav.base + 'Hub.html#recherche-globale');
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'recherche-globale');
  await page.locator('#recherche-globale').blur();
  await page.keyboard.press('Control+k');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'recherche-globale');
  await page.fill('#recherche-globale', 'martin');
  const lien = page.locator('#resultats-globaux a[href="diligences.html#pf=p1&lit=LIT-0001"]');
  await lien.waitFor();
  assert.ok((await lien.textContent()).startsWith('Litige Martin <b>'));
  assert.equal(await page.textContent('#resultats-globaux h3'), 'Zezevovovo');
  await page.fill('#recherche-globale', 'tous les codes');
  await page.locator('#resultats-globaux a[href="codes.html#codes"]').waitFor();
  await page.fill('#recherche-globale', 'zzzz <i>');
  await page.waitForFunction(() => document.querySelector('#resultats-globaux').textContent === 'Aucun résultat pour « zzzz <i> ».');
  await page.context().close();
});

test('accueil : l’interrupteur des rappels (web) demande la permission ; absent sur le bureau ; pas de copies de sécurité sur le web', async () => {
  const accorde = await nav.nouvellePage({ permissions: ['notifications'] });
  await accorde.goto(nav.base + 'Hub.html');
  assert.equal(await accorde.isVisible('#rappels'), true);
  // La fenêtre des copies de sécurité n'existe que dans le programme de bureau.
  await accorde.waitForFunction(() => document.readyState === 'complete');
  assert.deepEqual(await accorde.evaluate(() => [typeof window.ordalisDonnees, document.getElementById('copies-securite').hidden,
    document.querySelectorAll('.cs-fond').length]), ['undefined', true, 0]);
  await accorde.check('#rappels');
  assert.equal(await accorde.evaluate(() => localStorage.getItem('ordalis_rappels')), '1');
  await accorde.uncheck('#rappels');
  assert.equal(await accorde.evaluate(() => localStorage.getItem('ordalis_rappels')), '0');
  await accorde.context().close();

  const bureau = await nav.nouvellePage();
  await bureau.addInitScript(() => { window.ordalisNatif = { invoke: () => Promise.resolve(null) }; });
  await bureau.goto(nav.base + 'Hub.html');
  assert.equal(await bureau.isVisible('#reglages-rappels'), false);
  await bureau.context().close();
});

test('rappels dans Chromium : une notification après le chargement, puis plus rien le même jour', async () => {
  const page = await nav.nouvellePage({ permissions: ['notifications'] });
  await page.addInitScript(() => {
    window.__notes = [];
    window.Notification = class { constructor(t, o) { window.__notes.push([t, o.body]); } static get permission() { return 'granted'; } };
  });
  await avecMagasin(page, { ...BASE, ordalis_rappels: '1' });
  // L'horloge de la page est celle de l'essai : la vérification, 2,5 s après le chargement, a joué
  // quand runFor rend la main.
  await page.clock.install();
  await page.goto(nav.base + 'Hub.html');
  await page.clock.runFor(2500);
  assert.equal(await page.evaluate(() => window.__notes.length), 1);
  assert.match((await page.evaluate(() => window.__notes))[0][1], /Dans 2 j : Audience : Litige Martin/);
  assert.equal(await page.evaluate(() => localStorage.getItem('ordalis_rappel_jour')), jourLocal());
  await page.reload();
  await page.clock.runFor(2500);
  assert.equal(await page.evaluate(() => window.__notes.length), 0);
  await page.context().close();
});

const DODEVOZEZ = `<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8"><script src="donnees.js"></script>
<script src="balisage.js"></script><script src="taille.js"></script><script src="fouille.js" defer></script><script src="etiquettes.js" defer></script><script src="palette.js" defer></script>
<script src="aide.js" defer></script><script src="navigation.js" defer></script></head><body>
<header class="barre"><span data-ordalis-nav></span><button id="bt-agenda" onclick="window.presse='agenda'">Mes affaires</button>
<button id="bt-aide" onclick="window.presse='aide'">Aide</button></header></body></html>`;

test('palette : actions de la page tant que leur élément existe, recherche de procédure', async () => {
  const page = await nav.nouvellePage();
  await page.route(nav.base + 'quantieme.html*', r => r.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: DODEVOZEZ }));
  await page.goto(nav.base + 'quantieme.html');
  await page.keyboard.press('Control+k');
  const options = page.locator('.opal-liste li');
  assert.deepEqual(await options.locator('span').allTextContents(), ['Voir l\'agenda', 'Aide de Dodevozez']);
  assert.deepEqual(await options.locator('small').allTextContents(), ['Toutes les affaires mémorisées', 'Comment fonctionne le calcul']);
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => window.presse), 'agenda');
  assert.equal(await page.isVisible('.opal'), false);
  await page.evaluate(() => document.getElementById('bt-agenda').remove());
  await page.click('.qvn-chercher');
  assert.deepEqual(await options.locator('span').allTextContents(), ['Aide de Dodevozez']);
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('.opal'), false);
  await page.keyboard.press('Meta+k');
  await page.keyboard.type('appel & co');
  assert.equal(await options.first().locator('span').textContent(), 'Chercher « appel & co » dans les procédures');
  await page.keyboard.press('Enter');
  await page.waitForURL(/quantieme\.html\?q=appel%20%26%20co$/);
  await page.context().close();
});

// Fenêtre modale : le focus ne sort pas de la palette, Échap la ferme d'où qu'il soit dedans, et le
// focus revient à l'élément d'où elle a été ouverte.
test('palette : Tab et Maj+Tab restent dedans, Échap ferme après un Tab ou un clic, le focus revient', async () => {
  const page = await nav.nouvellePage();
  await page.route(nav.base + 'quantieme.html*', r => r.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: DODEVOZEZ }));
  await page.goto(nav.base + 'quantieme.html');
  await page.evaluate(() => document.addEventListener('keydown', (ev) => { if (ev.key === 'Escape') window.echapDerriere = true; }));
  const dedans = () => page.evaluate(() => !!document.activeElement.closest('.opal'));
  const ouvrirDepuis = async () => { await page.focus('#bt-aide'); await page.keyboard.press('Control+k'); await page.waitForSelector('.opal'); };
  for (const touches of [['Tab'], ['Shift+Tab'], ['Tab', 'Tab', 'Tab', 'Shift+Tab']]) {
    await ouvrirDepuis();
    for (const t of touches) {
      await page.keyboard.press(t);
      assert.ok(await dedans(), `${touches.join(' ')} : le focus reste dans la palette`);
    }
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('.opal'), false, `${touches.join(' ')} puis Échap : fermée`);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'bt-aide');
  }
  // Un clic dans la liste, hors du champ : Échap ferme encore ; la page derrière n'a rien reçu.
  await ouvrirDepuis();
  await page.click('.opal-liste', { position: { x: 3, y: 3 } });
  assert.ok(await dedans());
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('.opal'), false);
  assert.equal(await page.evaluate(() => [document.activeElement.id, !!window.echapDerriere].join('|')), 'bt-aide|false');
  // Un focus posé derrière par un script revient au champ.
  await ouvrirDepuis();
  await page.evaluate(() => document.getElementById('bt-agenda').focus());
  assert.equal(await page.evaluate(() => document.activeElement.className), 'opal-champ');
  await page.context().close();
});

test('aide : la bulle ancrée sur un élément de Dodevozez s’ouvre et se ferme', async () => {
  const page = await nav.nouvellePage();
  await page.route(nav.base + 'quantieme.html*', r => r.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: DODEVOZEZ }));
  await page.goto(nav.base + 'quantieme.html');
  const q = page.locator('#bt-agenda + button.aide-q');
  await q.click();
  assert.match(await page.textContent('#aide-bulle'), /affaires mémorisées/);
  assert.equal(await q.getAttribute('aria-expanded'), 'true');
  await page.keyboard.press('Escape');
  assert.equal(await page.isVisible('#aide-bulle'), false);
  await page.context().close();
});

test('redirections : index.html vers l’accueil, l’ancienne adresse de Zezevovovo garde son lien profond', async () => {
  const page = await nav.nouvellePage();
  await page.goto(nav.base + 'index.html');
  await page.waitForURL(/\/Hub\.html$/);
  await page.route(nav.base + 'diligences.html*', r => r.fulfill({ status: 200, contentType: 'text/html', body: '<!DOCTYPE html><title>d</title>' }));
  await page.goto(nav.base + 'Rivivirorurave.html?x=1#pf=p1&lit=LIT-0001');
  await page.waitForURL(/\/diligences\.html\?x=1#pf=p1&lit=LIT-0001$/);
  await page.goBack().catch(() => {});
  assert.ok(!page.url().includes('Rivivirorurave'));
  await page.context().close();

  const sansScript = await nav.nouvellePage({ javaScriptEnabled: false });
  await sansScript.route(nav.base + 'diligences.html*', r => r.fulfill({ status: 200, contentType: 'text/html', body: '<!DOCTYPE html><title>d</title>' }));
  await sansScript.goto(nav.base + 'Rivivirorurave.html#pf=p1&lit=LIT-0001');
  await sansScript.waitForURL(/\/diligences\.html$/);
  await sansScript.context().close();
});

test('le service worker s’inscrit sur le web, jamais dans l’application de bureau', async () => {
  for (const [bureau, attendu] of [[false, ['sw.js']], [true, []]]) {
    const page = await nav.nouvellePage();
    await page.addInitScript(bureau => {
      window.__inscrits = [];
      if (bureau) window.ordalisNatif = { invoke: () => Promise.resolve(null) };
      const original = navigator.serviceWorker.register.bind(navigator.serviceWorker);
      navigator.serviceWorker.register = (url, o) => { window.__inscrits.push(String(url)); return original(url, o); };
    }, bureau);
    await page.goto(nav.base + 'Hub.html');
    // L'inscription se fait à load : l'événement est passé (readyState « complete » est posé dans la
    // même tâche), et la tâche d'après aussi.
    await page.evaluate(() => new Promise((r) => {
      const apres = () => setTimeout(r, 0);
      if (document.readyState === 'complete') apres(); else addEventListener('load', apres);
    }));
    assert.deepEqual(await page.evaluate(() => window.__inscrits), attendu);
    await page.context().close();
  }
});
