// Dodevozez dans Chromium, horloge fixe à Paris : écran de départ (recherche, situations, choix par
// juridiction, date proposée, calendrier), écran de résultat, essais intégrés, tutoriel, aide.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { ouvrirQuantieme, choisir } = require('./quantieme-commun.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

test('?test=1 : tous les essais intégrés passent, sans tutoriel', async () => {
  const page = await ouvrirQuantieme(nav, '?test=1', { stockage: {} });
  const console = [];
  page.on('console', (m) => console.push(m.text()));
  await page.reload();
  await page.waitForSelector('#essais:not([hidden])');
  const titre = await page.locator('#essais h2').innerText();
  assert.match(titre, /^\d+ tests passés$/);
  assert.equal(await page.locator('.essai-echec').count(), 0);
  assert.ok(console.some((t) => /^Dodevozez — \d+ tests passés\.$/.test(t)));
  // Le tutoriel s'ouvrirait 400 ms après le démarrage : l'horloge de l'essai (posée par setFixedTime) passe ce délai.
  await page.clock.runFor(400);
  assert.ok(await page.locator('#tutoriel').isHidden());
  assert.equal(page.erreurs, undefined);
  await page.context().close();
});

test('recherche : mots et accents, clavier, choix d’un résultat, ?q=', async () => {
  const page = await ouvrirQuantieme(nav, '?q=' + encodeURIComponent('INJONCTION payer'));
  assert.equal(await page.locator('#recherche').inputValue(), 'INJONCTION payer');
  assert.ok(await page.evaluate(() => document.activeElement.id === 'recherche'));
  const noms = await page.locator('#resultats .hit-nom').allInnerTexts();
  assert.ok(noms.length >= 1 && noms.length <= 12);
  await page.fill('#recherche', 'licenciement divorce');
  assert.equal(await page.locator('#resultats').innerText(), 'Aucune procédure ne correspond.');
  await page.fill('#recherche', 'injonction');
  const n = await page.locator('#resultats .hit').count();
  await page.press('#recherche', 'ArrowUp');  // sans actif : le dernier
  assert.equal(await page.locator('#resultats .hit.actif').getAttribute('data-i'), String(n - 1));
  await page.press('#recherche', 'ArrowDown');  // puis, en boucle, le premier
  assert.equal(await page.locator('#resultats .hit.actif').getAttribute('data-i'), '0');
  const premier = await page.locator('#resultats .hit-nom').first().innerText();
  await page.press('#recherche', 'Enter');
  assert.ok((await page.locator('#choisie').innerText()).includes(premier));
  assert.equal(await page.locator('#recherche').inputValue(), '');
  assert.ok(await page.locator('#resultats').isHidden());
  await page.context().close();
});

test('un samedi, le dernier jour ouvré est proposé ; la situation choisit sa procédure', async () => {
  const page = await ouvrirQuantieme(nav, '', { quand: '2026-05-02T10:00:00+02:00' });
  assert.equal(await page.locator('#bt-date').innerText(), 'jeu. 30 avril 2026');
  assert.equal(await page.locator('#question-date').innerText(), 'Date de départ');
  await page.click('.situation[data-id="ipayer"]');
  assert.match(await page.locator('#aide-date').innerText(), /Le dernier jour ouvré est proposé : changez-la si l'acte est d'un autre jour\.$/);
  assert.match(await page.locator('#apercu').innerText(), /^Avec cette date, la première échéance est le .+ 2 échéances au total, la dernière le .+\.$/);
  // Le calendrier de mars 2026 part du lundi 23 février, 42 cases ; l'Alsace-Moselle marque le vendredi saint.
  await page.evaluate(() => { Quantieme.app.alsace = true; });
  await page.click('#bt-date');
  await page.click('.cal-nav[data-pas="-1"]');  // la flèche redessine la grille sans la fermer
  assert.ok(await page.locator('#calendrier').isVisible());
  assert.equal(await page.locator('#calendrier .jour').count(), 42);
  await page.evaluate(() => { Quantieme.cal.mois = new Date(2026, 2, 1); Quantieme.dessinerCalendrier(); });
  assert.equal(await page.locator('#calendrier .jour').first().getAttribute('data-jour'), '2026-02-23');
  await page.evaluate(() => { Quantieme.cal.mois = new Date(2026, 3, 1); Quantieme.dessinerCalendrier(); });
  const vs = page.locator('#calendrier .jour[data-jour="2026-04-03"]');
  assert.match(await vs.getAttribute('class'), /ferie/);
  assert.equal(await vs.getAttribute('aria-label'), 'Vendredi 3 avril 2026, Vendredi saint');
  await vs.hover();
  assert.match(await page.locator('#cal-info').innerText(), /Vendredi saint · 1re échéance : /);
  await page.keyboard.press('Escape');
  assert.ok(await page.locator('#calendrier').isHidden());
  await page.context().close();
});

test('choix par juridiction puis procédure, au clavier', async () => {
  const page = await ouvrirQuantieme(nav);
  await page.click('#parcourir summary');
  await page.click('#bt-jur');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  const jur = await page.locator('#jur').inputValue();
  assert.equal(jur, 'Tribunal judiciaire');
  await page.waitForSelector('#liste-proc:not([hidden])');  // la liste des procédures s'ouvre seule
  assert.ok(await page.locator('#liste-proc .choix-groupe').count() >= 1);
  assert.match(await page.locator('#liste-proc .choix-detail').first().innerText(), /^\d+ ét\.$/);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  assert.notEqual(await page.locator('#proc').inputValue(), '');
  assert.match(await page.locator('#choisie').innerText(), /^Procédure choisie : .+ · Tribunal judiciaire Changer$/);
  assert.ok(await page.locator('#bt-dossier').isDisabled() === false);
  await page.context().close();
});

test('écran de résultat : la carte, le parcours, une étape ouverte, une date réelle', async () => {
  const page = await ouvrirQuantieme(nav);
  await choisir(page, 'ipayer');
  assert.equal(await page.locator('#hero .hero-petit').innerText(), 'Votre prochaine date limite');
  assert.equal(await page.locator('#hero .hero-date').innerText(), 'Jeudi 2 avril 2026');
  assert.match(await page.locator('#hero .hero-reste').innerText(), /^Il vous reste 31 jours\. Passé ce jour, il est trop tard pour agir\.$/);
  assert.ok((await page.locator('#hero').innerText()).includes("aujourd'hui : jour 0 sur 31"));
  assert.match(await page.locator('#res-sous-titre').innerText(), / du lun\. 02 mars 2026 · jusqu'au lun\. 04 mai 2026$/);
  assert.deepEqual(await page.locator('#suite > ol.parcours .etape-quand').allInnerTexts(), ['2 avril 2026 · dans 31 jours', '4 mai 2026 · dans 63 jours']);
  assert.equal(await page.locator('.faites summary').innerText(), 'Déjà passé ou fait (1)');
  // Une étape ouverte dit pourquoi ; une date réelle recalcule ce qui en dépend.
  await page.click('#suite .etape[data-cle="opp"] .etape-tete');
  assert.match(await page.locator('.etape[data-cle="opp"] .etape-corps').innerText(), /Pourquoi cette date \? 1 mois à compter de/);
  await page.fill('.etape[data-cle="opp"] .date-reelle', '2026-04-10');
  await page.locator('.etape[data-cle="opp"] .date-reelle').dispatchEvent('change');
  assert.equal(await page.locator('#bulle').innerText(), 'Date enregistrée : les dates qui en dépendent sont recalculées.');
  assert.equal(await page.evaluate(() => Quantieme.cle(Quantieme.app.echeances.find((x) => x.etape.id === 'exe').date)), '2026-05-11');
  assert.ok((await page.locator('.etape[data-cle="opp"] .etape-corps').innerText()).includes('Date saisie par vous.'));
  await page.click('.etape[data-cle="opp"] [data-action="revenir"]');
  assert.equal(await page.evaluate(() => Quantieme.cle(Quantieme.app.echeances.find((x) => x.etape.id === 'exe').date)), '2026-05-04');
  // J'ai fait cette étape : la carte passe à la suivante.
  await page.click('#hero [data-action="fait"]');
  assert.equal(await page.locator('#hero .hero-date').innerText(), 'Lundi 4 mai 2026');
  assert.equal(await page.locator('.faites summary').innerText(), 'Déjà passé ou fait (2)');
  // Retour au départ, puis accueil sans modification : aucune question.
  await page.click('#bt-changer');
  assert.ok(await page.locator('#accueil').isVisible());
  assert.equal(page.erreurs, undefined);
  await page.context().close();
});

test('tutoriel à la première visite, puis plus jamais ; aide et retour', async () => {
  const page = await ouvrirQuantieme(nav, '', { stockage: {} });
  await page.waitForSelector('#tutoriel:not([hidden])');
  assert.equal(await page.locator('#tuto-numero').innerText(), 'Étape 1 sur 3');
  await page.click('#tuto-suivant');
  await page.click('#tuto-suivant');
  assert.equal(await page.locator('#tuto-suivant').innerText(), "J'ai compris");
  await page.click('#tuto-suivant');
  assert.ok(await page.locator('#tutoriel').isHidden());
  assert.equal(await page.evaluate(() => localStorage.getItem('quantieme_vu')), '1');
  assert.ok(await page.evaluate(() => document.activeElement.id === 'recherche'));
  await page.reload();
  // Le tutoriel s'ouvrirait 400 ms après le démarrage : l'horloge de l'essai (posée par setFixedTime) passe ce délai.
  await page.clock.runFor(400);
  assert.ok(await page.locator('#tutoriel').isHidden());
  await page.click('#bt-aide');
  assert.ok(await page.locator('#aide').isVisible());
  assert.equal(await page.locator('#aide h2').count(), 14);
  assert.equal(await page.locator('#bt-aide').getAttribute('aria-pressed'), 'true');
  assert.ok(await page.locator('#pied-notice').isVisible());
  await page.click('#bt-aide');
  assert.ok(await page.locator('#accueil').isVisible());
  await page.context().close();
});

test('nuit : droit_sombre d’un autre outil l’emporte, le bouton bascule et l’écrit', async () => {
  const page = await ouvrirQuantieme(nav, '', { stockage: { quantieme_vu: '1', droit_sombre: '1' } });
  assert.ok(await page.evaluate(() => document.body.classList.contains('sombre')));
  assert.equal(await page.locator('#bt-nuit').getAttribute('title'), 'Revenir au thème clair');
  await page.click('#bt-nuit');
  assert.ok(!(await page.evaluate(() => document.body.classList.contains('sombre'))));
  assert.equal(await page.evaluate(() => localStorage.getItem('droit_sombre')), '0');
  assert.equal(await page.locator('#bt-nuit').getAttribute('title'), 'Passer au thème sombre');
  await page.context().close();
});

test('« En clair » : les termes du glossaire en gras, aucune balise montrée en texte', async () => {
  const page = await ouvrirQuantieme(nav);
  await choisir(page, 'ipayer');
  const clair = page.locator('#resultat .en-clair').first();
  assert.match(await clair.innerText(), /^En clair · Signification : remise officielle/);
  assert.doesNotMatch(await clair.innerText(), /<\/?b>/);
  assert.deepEqual(await clair.locator('b').allInnerTexts(), ['Signification', 'Opposition']);
  await page.context().close();
});
