// « Mes affaires » de Dodevozez dans Chromium, horloge fixée au lundi 1er juin 2026 : l'agenda mémorisé
// rouvert au démarrage et jamais écrasé par une visite de lien partagé, la fenêtre de 15 jours, la
// coche depuis l'agenda, le CSV, la notification du jour, l'export .ics et la copie refusée.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { ouvrirQuantieme } = require('./quantieme-commun.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const QUAND = '2026-06-01T10:00:00+02:00';
const etat = (procedure, dossier, depart, heure = '09:00') => ({
  v: 1, procedure, depart, heure, dossier, distance: 0, alsace: 0, carnet: '', etapes: {}, supprimees: [], pieces: [],
});
// ipayer : opposition un mois après le départ, exécutoire un mois plus tard.
const A = etat('ipayer', 'Alpha', '2026-05-10');  // opposition mer. 10 juin 2026 (J − 9)
const B = etat('ipayer', 'Beta', '2026-04-01');   // opposition ven. 01 mai 2026, reportée au lun. 04 mai (en retard)
const memorise = (dossiers) => JSON.stringify({ v: 1, quand: '2026-05-31T08:00:00.000Z', dossiers });
const stockage = (extra = {}) => ({
  quantieme_vu: '1', quantieme_prefs: JSON.stringify({ memoAgenda: true }), quantieme_agenda: memorise([A, B]), ...extra,
});
const lire = (page, cle) => page.evaluate((k) => localStorage.getItem(k), cle);

test('agenda mémorisé : rouvert par ?agenda=1, intact après une visite par un lien partagé, complété par son dossier', async () => {
  const page = await ouvrirQuantieme(nav, '?agenda=1', { quand: QUAND, stockage: stockage() });
  await page.waitForSelector('#agenda:not([hidden])');
  assert.equal(new URL(page.url()).search, '');
  assert.equal(await page.locator('.ag-compte').innerText(), '2 dossiers · 3 échéances · 1 en retard');
  assert.ok(await page.locator('#bandeau-rappels').isVisible());
  assert.ok(await page.locator('#bt-agenda').isVisible());
  assert.match(await page.locator('#bandeau-rappels').innerText(), /^1 échéance en retard/);
  // Le résumé pour l'Accueil suit le portefeuille dès qu'une écriture a lieu (page cachée).
  await page.evaluate(() => window.dispatchEvent(new Event('pagehide')));
  const resume = JSON.parse(await lire(page, 'quantieme_echeances'));
  assert.deepEqual(resume.echeances.map((l) => [l.date, l.dossier, l.nature]),
    [['2026-05-04', 'Beta', 'imperatif'], ['2026-06-04', 'Beta', 'imperatif'], ['2026-06-10', 'Alpha', 'imperatif'], ['2026-07-10', 'Alpha', 'imperatif']]);
  await page.context().close();

  // Un lien partagé n'ouvre pas l'agenda mémorisé : cacher ou quitter la page ne doit pas l'écraser.
  const hash = '#d=' + Buffer.from(JSON.stringify(etat('ipayer', 'Lien', '2026-05-20'))).toString('base64url');
  const lien = await ouvrirQuantieme(nav, hash, { quand: QUAND, stockage: stockage() });
  await lien.waitForSelector('#resultat:not([hidden])');
  // Les écouteurs de ces évènements écrivent avant que dispatchEvent ne rende la main.
  await lien.evaluate(() => { document.dispatchEvent(new Event('visibilitychange')); window.dispatchEvent(new Event('pagehide')); });
  assert.deepEqual(JSON.parse(await lire(lien, 'quantieme_agenda')).dossiers.map((d) => d.dossier), ['Alpha', 'Beta']);
  // Le dossier reçu, ajouté à « Mes affaires » : mémorisé avec les anciens, rien de perdu.
  await lien.evaluate(() => { Quantieme.basculerAgenda(); document.dispatchEvent(new Event('visibilitychange')); window.dispatchEvent(new Event('pagehide')); });
  assert.deepEqual(JSON.parse(await lire(lien, 'quantieme_agenda')).dossiers.map((d) => d.dossier), ['Alpha', 'Beta', 'Lien']);
  assert.deepEqual([...new Set(JSON.parse(await lire(lien, 'quantieme_echeances')).echeances.map((l) => l.dossier))].sort(), ['Alpha', 'Beta', 'Lien']);
  assert.deepEqual(lien.erreurs || [], []);
  await lien.context().close();
});

test('agenda : fenêtre de 15 jours, tri, coche, CSV', async () => {
  const page = await ouvrirQuantieme(nav, '?agenda=1', { quand: QUAND, stockage: stockage() });
  await page.waitForSelector('#agenda:not([hidden])');
  const lignes = () => page.locator('.ag-liste > li').allInnerTexts();
  await page.click('[data-horizon="15"]');
  let l = await lignes();
  assert.equal(l[0], 'En retard');
  assert.match(l[1], /04 mai\s+lun\.\s+J \+ 28\s+Beta/);
  assert.equal(l[2], 'Juin 2026');  // capitale posée par la feuille de style
  assert.match(l[3], /04 juin\s+jeu\.\s+J − 3\s+Beta/);
  assert.match(l[4], /10 juin\s+mer\.\s+J − 9\s+Alpha/);
  assert.equal(l.length, 5, 'les échéances de juillet sont hors de la fenêtre');
  await page.click('[data-horizon="0"]');
  assert.equal((await lignes()).length, 7);
  await page.selectOption('#ag-tri', 'juridiction');
  assert.equal((await lignes()).filter((t) => /^(juin|juillet) 2026$/i.test(t)).length, 0);
  await page.fill('#ag-filtre', 'alpha');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'ag-filtre');
  assert.equal((await lignes()).length, 2);
  await page.fill('#ag-filtre', '');

  // Cocher depuis l'agenda : la ligne disparaît, l'état de l'affaire garde la coche.
  await page.click('[data-horizon="15"]');
  await page.locator('.ag-ligne').first().locator('.ag-coche').click();
  assert.equal(await page.locator('#bulle').innerText(), "Accompli — Expiration du délai d'opposition");
  assert.equal((await lignes()).includes('En retard'), false);
  const etatB = await page.evaluate(() => Quantieme.app.portefeuille[1].etat.etapes);
  assert.deepEqual(etatB, { opp: { k: 1, kl: '2026-06-01' } });

  const [dl] = await Promise.all([page.waitForEvent('download'), page.click('[data-ag="csv"]')]);
  assert.equal(dl.suggestedFilename(), 'agenda-2026-06-01.csv');
  const morceaux = [];
  for await (const m of await dl.createReadStream()) morceaux.push(m);
  const csv = Buffer.concat(morceaux).toString('utf8').split('\r\n');
  assert.equal(csv[0], '\uFEFFDate;Jour;Dossier;Procédure;Étape;Fondement;Nature;Pièces;Statut');
  assert.equal(csv.length, 3);
  assert.match(csv[1], /^jeu\. 04 juin 2026;jeudi;Beta;/);
  assert.match(csv[1], /;J − 3$/);
  assert.equal(await page.locator('#bulle').innerText(), '2 échéances exportées en CSV.');
  await page.context().close();
});

test('notification du jour : permise une fois par jour, jamais quand les rappels de la suite la couvrent', async () => {
  const espion = () => {
    window.__notes = [];
    window.Notification = class { constructor(t, o) { window.__notes.push([t, o.body]); } };
    window.Notification.permission = 'granted';
  };
  for (const [suite, attendu] of [['', 1], ['1', 0]]) {
    const p = await ouvrirQuantieme(nav, '', { quand: QUAND, stockage: stockage(suite ? { ordalis_rappels: suite } : {}) });
    await p.evaluate(() => { window.__notes = []; });
    // Le démarrage a déjà eu lieu : on rejoue le rappel avec l'espion en place.
    await p.evaluate(espion);
    await p.evaluate(() => { localStorage.removeItem('quantieme_rappel_jour'); Quantieme.notifierRappels(); Quantieme.notifierRappels(); });
    const notes = await p.evaluate(() => window.__notes);
    assert.equal(notes.length, attendu, 'ordalis_rappels=' + suite);
    if (attendu) {
      assert.deepEqual(notes[0], ['Dodevozez — échéances', '1 en retard. 1 dans les 7 jours.']);
      assert.equal(await lire(p, 'quantieme_rappel_jour'), '2026-06-01');
    }
    assert.ok(await p.locator('#bandeau-rappels').isVisible());
    assert.ok(await p.locator('#bt-agenda').isVisible(), 'agenda relu au démarrage : « Mes affaires » montré');
    await p.context().close();
  }
});

test('export .ics depuis le menu, puis copie refusée montrée à la main', async () => {
  const page = await ouvrirQuantieme(nav, '', { quand: '2026-06-19T14:30:00+02:00' });
  await page.evaluate((e) => Quantieme.appliquerEtat(e, -1), etat('refere-lib', 'Martin', '2026-06-19', '14:00'));
  await page.click('#bt-menu');
  const [dl] = await Promise.all([page.waitForEvent('download'), page.click('#menu-export [data-fn="exporterICS"]')]);
  assert.equal(dl.suggestedFilename(), 'martin-quantieme-refere-lib-20260619.ics');
  const morceaux = [];
  for await (const m of await dl.createReadStream()) morceaux.push(m);
  const ics = Buffer.concat(morceaux).toString('utf8');
  assert.ok(ics.startsWith('\uFEFFBEGIN:VCALENDAR\r\n'));
  assert.ok(ics.includes('\r\nDTSTART:20260621T140000\r\n'));
  assert.ok(ics.includes('\r\nUID:refere-lib-martin-'), 'UID tiré du dossier');
  assert.equal(await page.locator('#bulle').innerText(),
    'Fichier « martin-quantieme-refere-lib-20260619.ics » créé : 2 échéances. Ouvrez-le pour l\'ajouter à votre agenda.');

  // Sans nom : la fenêtre demande le nom ; Échap la ferme sans rien écrire.
  await page.evaluate(() => { Quantieme.app.dossier = ''; });
  await page.evaluate(() => Quantieme.exporterICS());
  await page.waitForSelector('#dialogue-ics[open]');
  assert.match(await page.locator('#dialogue-ics').innerText(),
    /réimporté, le fichier met à jour les événements déjà ajoutés\. L'événement d'une étape retirée depuis reste dans votre agenda/);
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#dialogue-ics').count(), 0);

  await page.evaluate(() => { navigator.clipboard.writeText = () => Promise.reject(new Error('refus')); });
  await page.evaluate(() => Quantieme.markdownDossier());
  await page.waitForSelector('#copie-manuelle-texte');
  assert.equal(await page.locator('#bulle').innerText(), 'La copie a échoué : copiez le texte à la main.');
  assert.match(await page.locator('#copie-manuelle-texte').inputValue(), /^# Référé-liberté — décompte horaire\n/);
  await page.context().close();
});
