// La visite de Zezevovovo dans Chromium : captures et loupe, sommaire qui suit la lecture, thème partagé.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { ouvrirNavigateur, RACINE_PAGES } = require('./navigateur.js');
const { analyser, verifierSerie } = require('../../tools/captures/controle.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

async function ouvrir(opts = {}, avant) {
  const page = await nav.nouvellePage({ viewport: { width: 1280, height: 800 }, ...opts });
  if (avant) await page.addInitScript(avant);
  await page.goto(nav.base + 'decouvrir-diligences.html');
  return page;
}

test('trente captures, vingt-neuf fichiers, la première seule chargée d’emblée', async () => {
  const page = await ouvrir();
  const r = await page.evaluate(() => {
    const imgs = [...document.querySelectorAll('.cadre img')];
    return {
      cadres: document.querySelectorAll('.cadre').length,
      fichiers: new Set(imgs.map(i => i.getAttribute('src'))).size,
      journal: imgs.some(i => /journal\.jpg$/.test(i.src)),
      paresseuses: imgs.map(i => i.getAttribute('loading')),
      sansTexte: imgs.filter(i => !i.alt.trim()).length,
      liens: [...document.querySelectorAll('.sommaire a')].map(a => a.getAttribute('href') + ' ' + a.textContent.replace(/\s+/g, ' ').trim()),
      chapitres: [...document.querySelectorAll('.chapitre')].map(c => c.id),
    };
  });
  assert.equal(r.cadres, 30);
  assert.equal(r.fichiers, 29);
  assert.equal(r.journal, false);
  assert.equal(r.paresseuses[0], null);
  assert.ok(r.paresseuses.slice(1).every(l => l === 'lazy'));
  assert.equal(r.sansTexte, 0);
  assert.deepEqual(r.liens, ['#tableau 1 Accueil', '#referentiel 2 Référentiel', '#dossier 3 Dossier d\'un litige', '#echeances 4 Échéances',
    '#analyse 5 Analyse', '#outils 6 Données et outils', '#securite 7 Sécurité']);
  assert.deepEqual(r.chapitres, ['tableau', 'referentiel', 'dossier', 'echeances', 'analyse', 'outils', 'securite']);
  await page.context().close();
});

test('loupe : une capture s’ouvre avec sa légende, une autre la remplace, fond et « Fermer » ferment', async () => {
  const page = await ouvrir();
  const loupe = () => page.evaluate(() => ({ ouverte: document.getElementById('loupe').open, legende: document.getElementById('loupe-legende').textContent,
    src: document.getElementById('loupe-img').getAttribute('src') }));
  await page.locator('.cadre[data-legende="Le rapport de situation"]').click();
  let r = await loupe();
  assert.deepEqual([r.ouverte, r.legende], [true, 'Le rapport de situation']);
  assert.match(r.src, /img\/diligences\/rapport\.jpg$/);
  await page.mouse.click(8, 8); // le fond, hors de l'image et de la barre
  assert.equal((await loupe()).ouverte, false);
  await page.locator('.cadre[data-legende="Code PIN"]').click();
  r = await loupe();
  assert.deepEqual([r.ouverte, r.legende], [true, 'Code PIN']);
  await page.click('#loupe-fermer');
  assert.equal((await loupe()).ouverte, false);
  await page.locator('.cadre[data-legende="Palette Ctrl+K"]').click();
  await page.keyboard.press('Escape');
  assert.equal((await loupe()).ouverte, false);
  await page.context().close();
});

test('sommaire : chaque chapitre marque son lien en passant, jusqu’au dernier', async () => {
  const page = await ouvrir();
  for (const id of ['referentiel', 'echeances', 'securite']) {
    await page.evaluate((id) => {
      const c = document.getElementById(id);
      window.scrollTo(0, c.getBoundingClientRect().top + window.scrollY - innerHeight * 0.42);
    }, id);
    await page.waitForFunction((id) => {
      const actifs = [...document.querySelectorAll('.sommaire a.actif')];
      return actifs.length === 1 && actifs[0].getAttribute('href') === '#' + id;
    }, id, { timeout: 5000 });
  }
  // Un saut par lien laisse le titre visible sous la barre collante.
  await page.click('.sommaire a[href="#dossier"]');
  await page.waitForTimeout(300);
  const r = await page.evaluate(() => ({
    titre: document.querySelector('#dossier h2').getBoundingClientRect().top,
    barre: document.querySelector('.sommaire').getBoundingClientRect().bottom,
  }));
  assert.ok(r.titre > r.barre, JSON.stringify(r));
  await page.context().close();
});

test('thème partagé : droit_sombre « 1 » met la visite en nuit, le bouton enregistre l’inverse', async () => {
  const page = await ouvrir({}, () => { if (!sessionStorage.getItem('x')) { sessionStorage.setItem('x', '1'); localStorage.setItem('droit_sombre', '1'); } });
  const r = await page.evaluate(() => ({ sombre: document.body.classList.contains('sombre'), fond: getComputedStyle(document.body).getPropertyValue('--fond').trim(),
    bg: getComputedStyle(document.body).backgroundColor }));
  assert.deepEqual(r, { sombre: true, fond: '#0F0F16', bg: 'rgb(15, 15, 22)' });
  await page.click('#theme-toggle');
  assert.equal(await page.evaluate(() => localStorage.getItem('droit_sombre')), '0');
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).getPropertyValue('--fond').trim()), '#F6F6FA');
  await page.context().close();
});

test('écrans étroits : une colonne, le texte avant l’image, les paires empilées', async () => {
  const page = await ouvrir({ viewport: { width: 500, height: 800 } });
  const r = await page.evaluate(() => {
    const inv = document.querySelector('.fonc.inv');
    const duo = document.querySelector('.duo');
    return {
      texteAvant: inv.querySelector('.texte').getBoundingClientRect().top < inv.querySelector('.media').getBoundingClientRect().top,
      duo: getComputedStyle(duo).gridTemplateColumns.split(' ').length,
      fin: getComputedStyle(document.querySelector('.fin')).gridTemplateColumns.split(' ').length,
    };
  });
  assert.deepEqual(r, { texteAvant: true, duo: 1, fin: 1 });
  await page.context().close();
});

test('la visite se trouve depuis le guide du premier profil et l’aide ; elle dit ce que protège un code', async () => {
  const page = await nav.nouvellePage({ viewport: { width: 1280, height: 860 } });
  page.on('dialog', (d) => d.accept());
  await page.goto(nav.base + 'diligences.html');
  await page.waitForFunction(() => window.sjProfils?._pfActive && !document.getElementById('acc-demarrage').hidden);
  assert.equal(await page.locator('#acc-demarrage a[href="decouvrir-diligences.html"]').count(), 1);
  await page.evaluate(() => window._navAideClavier(true));
  const lien = page.locator('#kb-help-overlay a[href="decouvrir-diligences.html"]');
  assert.equal(await lien.isVisible(), true);
  await lien.click();
  await page.waitForURL(/decouvrir-diligences\.html$/);
  const texte = await page.locator('#securite').textContent();
  assert.match(texte, /4 chiffres cèdent en quelques secondes/);
  assert.match(texte, /sauvegardes JSON et HTML exportées sont en clair/);
  assert.doesNotMatch(await page.locator('.faits').textContent(), /chiffrement des profils protégés par un code/);
  // Le formulaire du profil dit la même chose à qui pose un code.
  await page.goto(nav.base + 'diligences.html');
  await page.waitForFunction(() => window.sjProfils?._pfActive);
  await page.evaluate(() => window.pfModalOpen(window.pfAll()[0]));
  assert.match(await page.locator('#pf-m-portee').textContent(), /^Ce que le code protège : .*4 chiffres cèdent en quelques secondes/);
  assert.equal(await page.locator('#pf-m-portee').isVisible(), true);
  await page.context().close();
});

test('captures de la visite : aucune page presque vide, aucune image en double', async () => {
  const page = await nav.nouvellePage();
  await page.goto(nav.base + 'decouvrir-diligences.html');
  const dossier = path.join(RACINE_PAGES, 'img', 'diligences');
  const resultats = {};
  for (const f of fs.readdirSync(dossier).filter((n) => n.endsWith('.jpg')).sort()) {
    resultats[f] = await analyser(page, fs.readFileSync(path.join(dossier, f)));
  }
  assert.equal(Object.keys(resultats).length, 30);
  verifierSerie(resultats);
  await page.context().close();
});
