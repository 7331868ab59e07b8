// Le lien partagé et la boîte vers Zezevovovo de Dodevozez, dans Chromium : copie réussie ou refusée,
// liens reçus (lisibles, abîmés, trop longs), adresse de l'application de bureau, envoi au litige et
// retour, stockage qui refuse l'écriture.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { ouvrirQuantieme, choisir, bulle } = require('./quantieme-commun.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const Z_FRAIS = '#z=PYiOwiHQxFgiOByN5jMpkOpyMsDERpOBhPJlOQigxkMsUOR0iIyGAyGwtGAzkoyjIiNBlh0QHQiGA5HQwGEqMhvOZzNMXiM3NJzOhhN0LgYwgxhNhzMNFmkGMZhORuMsfmEqqhhOBlOcDPZ9gxzOpwhBpNplrcDLZdgxwnkLrg6tR9A';

async function partager(page) {
  await page.click('#bt-menu');
  await page.click('#menu-export [data-fn="partagerDossier"]');
}

test('lien copié : presse-papiers, adresse de la page, dossier marqué enregistré', async () => {
  const page = await ouvrirQuantieme(nav);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: nav.base.replace(/\/$/, '') });
  await choisir(page, 'ipayer');
  await page.evaluate(() => { Quantieme.app.procedure.etapes[0].dateFixee = '2026-04-10'; Quantieme.rafraichir(); });
  assert.equal(await page.evaluate(() => Quantieme.aDesModifications()), true);
  await partager(page);
  await page.waitForFunction(() => document.getElementById('bulle').textContent === 'Lien copié — il contient tout le dossier.');
  const lien = await page.evaluate(() => navigator.clipboard.readText());
  assert.ok(lien.startsWith(nav.base + 'quantieme.html#'), lien);
  assert.equal(await page.evaluate(() => location.hash), lien.slice(lien.indexOf('#')));
  assert.equal(await page.evaluate(() => Quantieme.aDesModifications()), false);
  // Le lien rouvre le même dossier dans une autre page.
  const autre = await ouvrirQuantieme(nav, lien.slice(lien.indexOf('#')), { stockage: {} });
  await autre.waitForSelector('#resultat:not([hidden])');
  assert.equal(await autre.evaluate(() => Quantieme.app.procedure.etapes[0].dateFixee), '2026-04-10');
  // Le tutoriel s'ouvrirait 400 ms après le démarrage : l'horloge de l'essai (posée par setFixedTime) passe ce délai.
  await autre.clock.runFor(400);
  assert.ok(await autre.locator('#tutoriel').isHidden());  // pas de tutoriel avec un lien
  await autre.context().close();
  await page.context().close();
});

test('presse-papiers refusé : pas de « copié », le lien à sélectionner, le dossier reste modifié', async () => {
  const page = await ouvrirQuantieme(nav);
  await page.addInitScript(() => {
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: () => Promise.reject(new Error('refus')) } });
  });
  await page.reload();
  await choisir(page, 'ipayer');
  await page.evaluate(() => { Quantieme.app.procedure.etapes[0].dateFixee = '2026-04-10'; Quantieme.rafraichir(); });
  await partager(page);
  await page.waitForSelector('#partage-manuel:not([hidden])');
  const champ = await page.locator('#lien-manuel').inputValue();
  assert.match(champ, /quantieme\.html#[zd]=/);
  assert.notEqual(await bulle(page), 'Lien copié — il contient tout le dossier.');
  assert.equal(await page.evaluate(() => Quantieme.aDesModifications()), true);
  assert.equal(await page.evaluate(() => [document.activeElement.id, document.activeElement.selectionEnd > 0].join()), 'lien-manuel,true');
  await page.context().close();
});

test('liens reçus : « #z= » exact d’un dossier frais, abîmé, trop long, procédure inconnue', async () => {
  const page = await ouvrirQuantieme(nav, Z_FRAIS);
  await page.waitForSelector('#resultat:not([hidden])');
  assert.equal(await page.locator('#hero .hero-date').innerText(), 'Jeudi 2 avril 2026');
  assert.equal(await page.evaluate(() => Quantieme.versLien().slice(Quantieme.versLien().indexOf('#'))), Z_FRAIS);
  for (const hash of ['#z=AAAA', '#z=' + 'A'.repeat(5000), '#d=%%%']) {
    await page.goto('about:blank');  // sinon seul le fragment change, sans nouveau chargement
    await page.goto(nav.base + 'quantieme.html' + hash);
    await page.waitForFunction(() => !!window.Quantieme && typeof Quantieme.app === 'object');
    await page.locator('#accueil').waitFor({ state: 'visible' });
    assert.equal(await bulle(page), '');
  }
  const inconnue = await page.evaluate(() => Quantieme.texteVersBase64(JSON.stringify({ v: 1, procedure: 'inconnue', depart: '2026-03-02' })));
  await page.goto('about:blank');
  await page.goto(nav.base + 'quantieme.html#d=' + inconnue);
  await page.waitForFunction(() => document.getElementById('bulle').textContent === 'Procédure inconnue dans ce fichier.');
  assert.equal(page.erreurs, undefined);
  await page.context().close();
});

test('lien trop long refusé avec sa taille ; dans l’application de bureau, l’adresse de la copie web', async () => {
  const page = await ouvrirQuantieme(nav);
  await choisir(page, 'ipayer');
  await page.evaluate(() => {
    Quantieme.app.carnet = Array.from({ length: 900 }, (_, i) => String(Math.sin(i)).slice(2, 9)).join(' ');
  });
  await partager(page);
  assert.match(await bulle(page), /^Dossier trop volumineux pour un lien \(\d+(\.\d)? ko\) — enregistrez plutôt un fichier\.$/);
  await page.context().close();

  const bureau = await ouvrirQuantieme(nav);
  await bureau.addInitScript(() => { window.ordalisNatif = {}; });
  await bureau.reload();
  await choisir(bureau, 'ipayer');
  assert.equal(await bureau.evaluate(() => Quantieme.versLien()), 'https://ordalis.github.io/Ordalis-Web/quantieme.html' + Z_FRAIS);
  await bureau.context().close();
});

test('boîte vers Zezevovovo : bandeau, envoi, deux litiges, adresse de retour', async () => {
  const page = await ouvrirQuantieme(nav, '?sjpf=p1&sjlit=LIT-0001&depart=2026-03-02', { quand: '2026-03-10T10:00:00+01:00' });
  assert.equal(await page.locator('#bandeau-rappels p').innerText(),
    'Zezevovovo — litige LIT-0001 · départ au lun. 02 mars 2026. Choisissez la procédure, vérifiez la frise (dates épinglées, étapes masquées), puis envoyez les échéances au litige.');
  assert.equal(await page.locator('#date').inputValue(), '2026-03-02');
  await page.click('#bt-envoyer-litige');
  assert.equal(await bulle(page), "Choisissez d'abord une procédure.");
  await page.evaluate(() => localStorage.setItem('sj-boite-quantieme', JSON.stringify([{ pf: 'p2', lit: 'LIT-0002', events: [] }])));
  await choisir(page, 'ipayer');
  await Promise.all([page.waitForURL(/diligences\.html/), page.click('#bt-envoyer-litige')]);
  assert.equal(new URL(page.url()).pathname + new URL(page.url()).hash, '/diligences.html#pf=p1&lit=LIT-0001');
  const boite = JSON.parse(await page.evaluate(() => localStorage.getItem('sj-boite-quantieme')));
  assert.equal(boite.length, 2);
  const envoi = boite[1];
  assert.deepEqual(Object.keys(envoi), ['pf', 'lit', 'procedure', 'events', 'quand']);
  assert.equal(envoi.pf + '|' + envoi.lit, 'p1|LIT-0001');
  assert.deepEqual(envoi.events.map((e) => e.date), ['2026-04-02', '2026-05-04']);
  assert.ok(envoi.events.every((e) => e.source === 'quantieme' && / — délai calculé par Dodevozez : /.test(e.desc)));
  await page.context().close();
});

test('boîte : une écriture refusée laisse « Stockage indisponible », on reste sur la page', async () => {
  const page = await ouvrirQuantieme(nav, '?sjpf=p1&sjlit=' + encodeURIComponent('<img src=x onerror=alert(1)>'));
  assert.equal(await page.locator('#bandeau-rappels b').innerText(), '<img src=x onerror=alert(1)>');
  await page.evaluate(() => {
    localStorage.setItem('sj-boite-quantieme', '[]');  // une boîte existante : jamais « absente »
    const ecrire = Storage.prototype.setItem;
    Storage.prototype.setItem = function (k, v) {
      if (k === 'sj-boite-quantieme') throw new DOMException('plein', 'QuotaExceededError');
      return ecrire.call(this, k, v);
    };
  });
  await choisir(page, 'ipayer');
  await page.evaluate(() => { Quantieme.app.procedure.etapes[0].dateFixee = '2026-04-10'; Quantieme.rafraichir(); });
  await page.click('#bt-envoyer-litige');
  assert.equal(await bulle(page), 'Stockage indisponible : envoi impossible.');
  assert.ok(page.url().includes('quantieme.html'));
  assert.equal(await page.evaluate(() => Quantieme.aDesModifications()), true);  // pas marqué envoyé
  assert.equal(await page.evaluate(() => localStorage.getItem('sj-boite-quantieme')), '[]');
  await page.context().close();
});

test('un dossier reçu piégé reste du texte : libellé, pièces, nom, copie de secours', async () => {
  const piege = '<img src=x onerror="window.pirate=1">';
  const page = await ouvrirQuantieme(nav);
  const hash = await page.evaluate((p) => {
    const etat = { v: 1, procedure: 'ipayer', depart: '2026-03-02', heure: '09:00', dossier: p, distance: 0, alsace: 0, carnet: p,
      etapes: { 'perso-x': { n: { libelle: p, delai: 1, unite: 'mois', depuis: '', texte: p, nature: 'imperatif', note: p,
        pieces: ['"><b onmouseover="window.pirate=2">', p], distance: false, franc: false, reporteOuvrable: true } } },
      supprimees: [], pieces: [], ordre: ['opp', 'exe', 'perso-x'] };
    localStorage.setItem('quantieme_secours', JSON.stringify({ quand: new Date().toISOString(), nom: p, etat: JSON.stringify(etat) }));
    return '#d=' + Quantieme.texteVersBase64(JSON.stringify(etat));
  }, piege);
  await page.goto('about:blank');
  await page.goto(nav.base + 'quantieme.html' + hash);
  await page.waitForSelector('#resultat:not([hidden])');
  await page.evaluate(() => { Quantieme.app.vue.ouverte = 'perso-x'; Quantieme.dessinerSuite(); });
  const ligne = page.locator('.etape[data-cle="perso-x"]');
  assert.ok((await ligne.innerText()).includes(piege));
  assert.equal(await ligne.locator('img').count(), 0);
  assert.equal(await ligne.locator('.piece b').count(), 0);
  await ligne.locator('.piece').first().hover();
  await page.goto('about:blank');
  await page.goto(nav.base + 'quantieme.html');
  await page.waitForSelector('#bandeau-secours:not([hidden])');
  assert.ok((await page.locator('#bandeau-secours').innerText()).includes(piege));
  // Chaque image a fini de charger ou d'échouer, et le tour d'après a passé : ses onerror ont joué.
  await page.waitForFunction(() => [...document.images].every((i) => i.complete));
  await page.evaluate(() => new Promise((r) => setTimeout(r, 0)));
  assert.equal(await page.evaluate(() => window.pirate), undefined);
  await page.context().close();
});
