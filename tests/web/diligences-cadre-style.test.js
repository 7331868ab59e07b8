// La feuille de Zezevovovo dans Chromium : jetons de nuit et de jour, largeurs du menu, couches,
// impression, mouvement réduit.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

async function ouvrir(largeur = 1280, avant) {
  const page = await nav.nouvellePage({ viewport: { width: largeur, height: 860 } });
  await page.addInitScript(() => localStorage.setItem('droit_sombre', '1'));
  if (avant) await page.addInitScript(avant);
  await page.goto(nav.base + 'diligences.html');
  await page.waitForFunction(() => document.readyState === 'complete');
  return page;
}

const JETONS = ['--navy', '--card', '--card2', '--border', '--text', '--text2', '--gold', '--gold-texte', '--gold-fond', '--gold-doux', '--u-urgent'];

test('nuit puis jour : chaque jeton change, rien ne garde sa valeur de nuit', async () => {
  const page = await ouvrir();
  const lire = () => page.evaluate((j) => {
    const s = getComputedStyle(document.body);
    return Object.fromEntries(j.map(n => [n, s.getPropertyValue(n).trim()]));
  }, JETONS);
  await page.evaluate(() => document.body.classList.remove('light'));
  const nuit = await lire();
  assert.deepEqual(nuit, { '--navy': '#0F0F16', '--card': '#181822', '--card2': '#20202C', '--border': '#262634', '--text': '#EEEEF4',
    '--text2': '#BDBDCC', '--gold': '#B3A3FF', '--gold-texte': '#B3A3FF', '--gold-fond': '#5034DC', '--gold-doux': 'rgba(80,52,220,.22)', '--u-urgent': '#FB923C' });
  await page.evaluate(() => document.body.classList.add('light'));
  const jour = await lire();
  assert.deepEqual(jour, { '--navy': '#F6F6FA', '--card': '#FFFFFF', '--card2': '#EEEEF5', '--border': '#E2E2EB', '--text': '#14141C',
    '--text2': '#474756', '--gold': '#5034DC', '--gold-texte': '#4127C4', '--gold-fond': '#5034DC', '--gold-doux': '#ECE8FD', '--u-urgent': '#C2410C' });
  const fonds = await page.evaluate(() => [document.body, document.getElementById('sidebar'), document.getElementById('main')]
    .map(e => getComputedStyle(e).backgroundColor));
  assert.deepEqual(fonds, ['rgb(246, 246, 250)', 'rgb(246, 246, 250)', 'rgb(246, 246, 250)']);
  await page.context().close();
});

test('accent et palette posés sur la racine : visibles la nuit, pas le jour', async () => {
  const page = await ouvrir();
  const r = await page.evaluate(() => {
    const racine = document.documentElement.style;
    racine.setProperty('--gold', 'hsl(43,55%,54%)');
    racine.setProperty('--navy', '#131316');
    document.body.classList.remove('light');
    const nuit = [getComputedStyle(document.body).getPropertyValue('--gold').trim(), getComputedStyle(document.getElementById('main')).backgroundColor];
    document.body.classList.add('light');
    const jour = [getComputedStyle(document.body).getPropertyValue('--gold').trim(), getComputedStyle(document.getElementById('main')).backgroundColor];
    return { nuit, jour };
  });
  assert.deepEqual(r, { nuit: ['hsl(43,55%,54%)', 'rgb(19, 19, 22)'], jour: ['#5034DC', 'rgb(246, 246, 250)'] });
  await page.context().close();
});

test('largeurs : menu de 240 px, réduit à 62 px, tiroir des écrans étroits', async () => {
  const cas = [ // largeur, réduit enregistré, largeur du menu, marge de #main, bouton menu, bouton réduire, tiroir hors écran
    [1280, false, 240, 240, false, true, false],
    [1280, true, 62, 62, false, true, false],
    [1000, false, 62, 62, false, true, false],
    [700, false, 230, 0, true, false, true],
    [700, true, 230, 0, true, false, true],
  ];
  for (const [l, reduit, menu, marge, bouton, reduire, dehors] of cas) {
    const page = await ouvrir(l, reduit ? () => localStorage.setItem('sj-sb-collapsed', '1') : undefined);
    // Deux images passées, les transitions du chargement ont commencé ; on attend leur fin.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await page.waitForFunction(() => document.getAnimations().every((a) => !(a instanceof CSSTransition) || a.playState === 'finished'));
    const r = await page.evaluate(() => {
      const sb = document.getElementById('sidebar').getBoundingClientRect();
      return {
        menu: Math.round(sb.width), marge: parseFloat(getComputedStyle(document.getElementById('main')).marginLeft),
        bouton: getComputedStyle(document.getElementById('mobile-menu-btn')).display !== 'none',
        reduire: getComputedStyle(document.getElementById('collapse-btn')).display !== 'none',
        dehors: sb.right <= 0,
      };
    });
    assert.deepEqual(r, { menu, marge, bouton, reduire, dehors }, `${l} px, réduit ${reduit}`);
    await page.context().close();
  }
});

test('couches : l’ordre d’empilement des surfaces', async () => {
  const page = await ouvrir();
  const r = await page.evaluate(() => {
    const ids = { sidebar: 'div', toast: 'div', 'cmd-overlay': 'div', 'pin-overlay': 'div', 'profile-screen': 'div', 'pf-modal-bg': 'div',
      'fab-note': 'button', 'note-panel': 'div', 'rapport-overlay': 'div', 'kb-help-overlay': 'div' };
    const z = {};
    for (const [id, tag] of Object.entries(ids)) {
      let el = document.getElementById(id), cree = false;
      if (!el) { el = document.createElement(tag); el.id = id; document.body.appendChild(el); cree = true; }
      z[id] = getComputedStyle(el).zIndex;
      if (cree) el.remove();
    }
    const bg = document.createElement('div'); bg.className = 'modal-bg'; document.body.appendChild(bg);
    z['modal-bg'] = getComputedStyle(bg).zIndex; bg.remove();
    return z;
  });
  assert.deepEqual(r, { sidebar: '100', toast: '9999', 'cmd-overlay': '900', 'pin-overlay': '100000', 'profile-screen': '99999',
    'pf-modal-bg': '100001', 'fab-note': '5000', 'note-panel': '5001', 'rapport-overlay': '8000', 'kb-help-overlay': '9800', 'modal-bg': '9500' });
  await page.context().close();
});

test('impression : #main et sa page active seuls ; le rapport seul quand il est ouvert', async () => {
  const page = await ouvrir();
  await page.evaluate(() => {
    document.body.insertAdjacentHTML('beforeend', '<div id="rapport-overlay"><div class="rx-feuille">Rapport</div></div>');
    document.getElementById('main').insertAdjacentHTML('beforeend', '<section class="page active" id="page-essai">A <button class="btn">x</button></section><section class="page" id="page-autre">B</section>');
  });
  await page.emulateMedia({ media: 'print' });
  const vus = () => page.evaluate(() => Object.fromEntries(['sidebar', 'main', 'toast', 'rapport-overlay', 'page-essai', 'page-autre']
    .map(id => [id, getComputedStyle(document.getElementById(id)).display !== 'none'])));
  assert.deepEqual(await vus(), { sidebar: false, main: true, toast: false, 'rapport-overlay': false, 'page-essai': true, 'page-autre': false });
  assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('#page-essai .btn')).display), 'none');
  await page.evaluate(() => document.body.classList.add('rapport-ouvert'));
  assert.deepEqual(await vus(), { sidebar: false, main: false, toast: false, 'rapport-overlay': true, 'page-essai': true, 'page-autre': false });
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('rapport-overlay')).position), 'static');
  await page.context().close();
});

test('mouvement réduit : la fenêtre apparaît sans glisser', async () => {
  const page = await ouvrir();
  const anim = async () => page.evaluate(() => {
    document.body.insertAdjacentHTML('beforeend', '<div class="modal-bg open" id="m-z"><div class="modal"><h3>x</h3></div></div>');
    const n = getComputedStyle(document.querySelector('#m-z .modal')).animationName;
    document.getElementById('m-z').remove();
    return n;
  });
  assert.equal(await anim(), 'sjModalIn, sjFondu');
  await page.emulateMedia({ reducedMotion: 'reduce' });
  assert.equal(await anim(), 'sjFondu');
  await page.context().close();
});
