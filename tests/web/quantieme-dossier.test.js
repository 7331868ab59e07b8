// Le dossier de Dodevozez dans Chromium : fichier enregistré (nom et octets), marque « enregistré »
// prise du texte écrit, réouverture par le choix de fichier et par dépôt, refus des dossiers
// malformés, question avant de remplacer un dossier modifié, vingt annulations, copie de secours.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { ouvrirQuantieme, choisir, cliquerJour, bulle } = require('./quantieme-commun.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const FRAIS = '{\n  "v": 1,\n  "procedure": "ipayer",\n  "depart": "2026-03-02",\n  "heure": "09:00",\n  "dossier": "",\n' +
  '  "distance": 0,\n  "alsace": 0,\n  "carnet": "",\n  "etapes": {},\n  "supprimees": [],\n  "pieces": []\n}';

async function enregistrer(page) {
  await page.click('#bt-menu');
  const [dl] = await Promise.all([page.waitForEvent('download'), page.click('#menu-export [data-fn="enregistrerDossier"]')]);
  const morceaux = [];
  for await (const m of await dl.createReadStream()) morceaux.push(m);
  return { nom: dl.suggestedFilename(), texte: Buffer.concat(morceaux).toString('utf8') };
}

async function epingler(page, id, jour) {
  await page.evaluate(([i, j]) => { Quantieme.app.vue.ouverte = i; Quantieme.dessinerSuite(); }, [id, jour]);
  await page.fill(`.etape[data-cle="${id}"] .date-reelle`, jour);
  await page.locator(`.etape[data-cle="${id}"] .date-reelle`).dispatchEvent('change');
}

// Rend true quand la page a laissé le dépôt au navigateur (elle ne l'a pas pris en charge).
const deposer = (page, fichiers) => page.evaluate((f) => {
  const dt = new DataTransfer();
  for (const [nom, texte] of f) dt.items.add(new File([texte], nom));
  return document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
}, fichiers);

test('enregistrer : nom et octets du fichier, marque, puis réouverture', async () => {
  const page = await ouvrirQuantieme(nav);
  await choisir(page, 'ipayer');
  const f = await enregistrer(page);
  assert.deepEqual(f, { nom: 'dossier-ipayer.json', texte: FRAIS });
  await page.waitForFunction(() => document.getElementById('bulle').textContent === "Dossier enregistré — rangez le fichier avec l'affaire.");
  assert.equal(await page.evaluate(() => localStorage.getItem('quantieme_secours')), '');
  await page.evaluate(() => { Quantieme.app.dossier = 'Affaire Été 2'; });
  const g = await enregistrer(page);
  assert.equal(g.nom, 'affaire-t-2-dossier-ipayer.json');
  assert.equal(JSON.parse(g.texte).dossier, 'Affaire Été 2');

  // Rouvert dans une autre page : mêmes dates, dossier non modifié.
  const autre = await ouvrirQuantieme(nav);
  await autre.setInputFiles('#fichier', { name: 'affaire.json', mimeType: 'application/json', buffer: Buffer.from(g.texte) });
  await autre.waitForFunction(() => document.getElementById('bulle').textContent === 'Dossier rouvert.');
  assert.ok(await autre.locator('#resultat').isVisible());
  assert.equal(await autre.locator('#hero .hero-date').innerText(), 'Jeudi 2 avril 2026');
  assert.equal(await autre.evaluate(() => [Quantieme.app.dossier, Quantieme.aDesModifications()].join('|')), 'Affaire Été 2|false');
  await autre.context().close();
  await page.context().close();
});

test('la marque « enregistré » vient du texte écrit, pas de l’état à la fin de l’enregistrement', async () => {
  const page = await ouvrirQuantieme(nav);
  await choisir(page, 'ipayer');
  // Un enregistrement dont l'issue tarde (boîte de dialogue de l'application de bureau).
  await page.evaluate(() => { window.ordalisSortie = new Promise((ok) => { window.finirSortie = ok; }); });
  await page.click('#bt-menu');
  await Promise.all([page.waitForEvent('download'), page.click('#menu-export [data-fn="enregistrerDossier"]')]);
  await epingler(page, 'opp', '2026-04-10');  // changé pendant l'enregistrement
  await page.waitForFunction(() => /2026-04-10/.test(localStorage.getItem('quantieme_secours') || ''));
  await page.evaluate(() => window.finirSortie(true));
  await page.waitForFunction(() => document.getElementById('bulle').textContent.startsWith('Dossier enregistré'));
  assert.equal(await page.evaluate(() => Quantieme.aDesModifications()), true);
  assert.equal(await page.locator('#marque-modif').innerText(), '⬤ modifications non enregistrées');
  assert.match(await page.evaluate(() => localStorage.getItem('quantieme_secours')), /2026-04-10/);
  // Un enregistrement annulé ne change rien.
  // Repère : un tour après l'issue de l'enregistrement, la page y a répondu.
  await page.evaluate(() => { window.ordalisSortie = Promise.resolve(false); });
  await page.evaluate(() => { window.__repondu = window.ordalisSortie.then(() => new Promise((r) => setTimeout(r, 0))); });
  await page.click('#bt-menu');
  await Promise.all([page.waitForEvent('download'), page.click('#menu-export [data-fn="enregistrerDossier"]')]);
  await page.evaluate(() => window.__repondu);
  assert.equal(await page.evaluate(() => Quantieme.aDesModifications()), true);
  await page.context().close();
});

test('dépôt de fichiers : .JSON en capitales ouvert, texte seul ignoré, agenda de trois dossiers', async () => {
  const page = await ouvrirQuantieme(nav);
  // Le dépôt est rendu sans avoir été pris : la page ne le lira pas plus tard.
  assert.equal(await deposer(page, [['notes.txt', 'bonjour']]), true);
  assert.ok(await page.locator('#accueil').isVisible());
  await deposer(page, [['DOSSIER.JSON', FRAIS]]);
  await page.waitForFunction(() => document.getElementById('bulle').textContent === 'Dossier rouvert.');
  assert.equal(await page.evaluate(() => Quantieme.app.procedure.id), 'ipayer');

  const trois = await ouvrirQuantieme(nav);
  const agenda = JSON.stringify({ v: 1, type: 'agenda', dossiers: [JSON.parse(FRAIS), { ...JSON.parse(FRAIS), dossier: 'B' }, { ...JSON.parse(FRAIS), dossier: 'C' }] });
  await deposer(trois, [['agenda-2026-03-02.json', agenda]]);
  await trois.waitForFunction(() => document.getElementById('bulle').textContent === "3 dossiers ouverts — 3 en tout dans l'agenda.");
  assert.ok(await trois.locator('#agenda').isVisible());
  assert.ok(await trois.locator('#bt-agenda').isVisible());
  await trois.context().close();
  await page.context().close();
});

test('dossiers reçus malformés : refusés, rien d’autre ne change', async () => {
  const page = await ouvrirQuantieme(nav);
  await choisir(page, 'ipayer');
  const avant = await page.evaluate(() => Quantieme.empreinteDossier());
  const mauvais = [
    { ...JSON.parse(FRAIS), depart: '2026-02-30' },
    { ...JSON.parse(FRAIS), heure: '25:00' },
    { ...JSON.parse(FRAIS), etapes: { opp: { d: '1e9', u: 'joursOuvres' } } },
    { ...JSON.parse(FRAIS), procedure: 'inconnue' },
  ];
  for (const etat of mauvais) {
    await page.setInputFiles('#fichier', { name: 'x.json', mimeType: 'application/json', buffer: Buffer.from(JSON.stringify(etat)) });
    await page.waitForFunction(() => document.getElementById('bulle').textContent === 'Aucun dossier lisible dans ce fichier.');
    await page.evaluate(() => { document.getElementById('bulle').textContent = ''; });
  }
  assert.equal(await page.evaluate(() => Quantieme.empreinteDossier()), avant);
  assert.equal(await page.evaluate(() => Quantieme.app.portefeuille.length), 0);
  // Par un état appliqué directement (lien, copie de secours) : le motif est dit.
  assert.equal(await page.evaluate((e) => { Quantieme.appliquerEtat(e); return document.getElementById('bulle').textContent; }, mauvais[0]),
    "Dossier refusé : la date de départ n'est pas une date réelle.");
  assert.equal(await page.evaluate(() => Quantieme.empreinteDossier()), avant);
  await page.context().close();
});

test('un dossier modifié n’est pas remplacé sans question', async () => {
  const page = await ouvrirQuantieme(nav);
  await choisir(page, 'ipayer');
  await epingler(page, 'opp', '2026-04-10');
  const modifie = await page.evaluate(() => Quantieme.empreinteDossier());
  const questions = [];
  page.once('dialog', (d) => { questions.push(d.message()); d.dismiss(); });
  await page.setInputFiles('#fichier', { name: 'x.json', mimeType: 'application/json', buffer: Buffer.from(FRAIS) });
  await page.waitForFunction(() => /le dossier en cours reste ouvert/.test(document.getElementById('bulle').textContent));
  assert.match(questions[0], /^Ce dossier comporte des modifications non enregistrées\.\n\n.+ Continuer \?$/);
  assert.equal(await page.evaluate(() => Quantieme.empreinteDossier()), modifie);
  // « Nouveau dossier » demande aussi ; accepté, il repart de la table.
  page.once('dialog', (d) => { questions.push(d.message()); d.accept(); });
  await page.click('#bt-nouveau');
  assert.equal(questions.length, 2);
  assert.equal(await bulle(page), 'Nouveau dossier — même procédure, tout le reste remis à zéro.');
  assert.equal(await page.evaluate(() => Quantieme.aDesModifications()), false);
  // L'accueil pose sa propre question, mot pour mot.
  await epingler(page, 'opp', '2026-04-10');
  page.once('dialog', (d) => { questions.push(d.message()); d.dismiss(); });
  await page.click('#bt-accueil');
  assert.equal(questions[2], "Ce dossier comporte des modifications non enregistrées.\n\nRevenir à l'accueil les abandonnera. Continuer ?");
  assert.ok(await page.locator('#resultat').isVisible());
  await page.context().close();
});

test('vingt niveaux d’annulation, puis rien de plus ; rétablir après un nouveau changement', async () => {
  const page = await ouvrirQuantieme(nav);
  await page.click('.situation[data-id="ipayer"]');
  const jours = [];
  for (let i = 0; i < 21; i++) jours.push(`2026-03-${String(3 + i).padStart(2, '0')}`);
  for (const j of jours) await cliquerJour(page, j);
  assert.equal(await page.locator('#date').inputValue(), '2026-03-23');
  for (let i = 0; i < 19; i++) {
    await page.keyboard.press('Control+z');
    assert.equal(await bulle(page), 'Annulé — date de départ modifiée');
  }
  assert.equal(await page.locator('#date').inputValue(), '2026-03-04');
  await page.keyboard.press('Control+z');
  assert.equal(await bulle(page), 'Rien de plus à annuler.');
  await page.keyboard.press('Control+y');
  assert.equal(await bulle(page), 'Rétabli — date de départ modifiée');
  assert.equal(await page.locator('#date').inputValue(), '2026-03-05');
  // Annuler, changer, puis rétablir : il n'y a plus rien à rétablir.
  await page.keyboard.press('Control+z');
  await page.click('#bt-changer');
  await cliquerJour(page, '2026-03-27');
  await page.keyboard.press('Control+Shift+z');
  assert.equal(await bulle(page), 'Rien de plus à rétablir.');
  assert.equal(await page.locator('#date').inputValue(), '2026-03-27');
  await page.context().close();
});

test('copie de secours : posée après 900 ms, proposée à la visite suivante, reprise ou oubliée', async () => {
  const page = await ouvrirQuantieme(nav);
  await choisir(page, 'ipayer');
  await epingler(page, 'opp', '2026-04-10');
  await page.waitForFunction(() => (localStorage.getItem('quantieme_secours') || '').length > 0, null, { timeout: 3000 });
  const copie = JSON.parse(await page.evaluate(() => localStorage.getItem('quantieme_secours')));
  assert.deepEqual(Object.keys(copie), ['quand', 'nom', 'etat']);
  assert.equal(typeof copie.etat, 'string');
  assert.equal(JSON.parse(copie.etat).etapes.opp.f, '2026-04-10');
  page.on('dialog', (d) => d.accept());  // l'avertissement de sortie d'un dossier modifié
  await page.goto(nav.base + 'quantieme.html');
  await page.waitForSelector('#bandeau-secours:not([hidden])');
  assert.equal(await page.locator('#bandeau-secours p').innerText(),
    "Un dossier non enregistré a été retrouvé — Injonction de payer — signification de l'ordonnance, lun. 02 mars 2026 à 10 h 00.");
  await page.click('#bt-reprendre');
  assert.equal(await bulle(page), "Dossier repris là où vous l'aviez laissé.");
  assert.ok(await page.locator('#bandeau-secours').isHidden());
  assert.equal(await page.evaluate(() => Quantieme.app.procedure.etapes[0].dateFixee), '2026-04-10');
  // Un lien dans l'adresse : pas de proposition ; sans lien, elle revient ; « L'oublier » la vide.
  // Un vrai chargement : de quantieme.html à quantieme.html#z=… , seule l'ancre changerait.
  await page.goto('about:blank');
  await page.goto(nav.base + 'quantieme.html#z=AAAA');
  // Le démarrage a posé les situations : dans la même suite d'étapes, la copie aurait été proposée.
  await page.waitForFunction(() => document.getElementById('situations').children.length > 0);
  assert.ok(await page.locator('#bandeau-secours').isHidden());
  await page.goto(nav.base + 'quantieme.html');
  await page.waitForSelector('#bandeau-secours:not([hidden])');
  await page.click('#bt-oublier');
  assert.equal(await page.evaluate(() => localStorage.getItem('quantieme_secours')), '');
  await page.context().close();
});
