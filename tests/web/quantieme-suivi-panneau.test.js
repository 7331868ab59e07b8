// Le panneau « Mon dossier » de Dodevozez dans Chromium (horloge fixe au 2 mars 2026) : textes de la
// barre d'actions, refus de déplacement, suppression qui réancre, étape ajoutée, pièces qui suivent
// leur place, duplication, procédure rétablie, piège du clavier.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { ouvrirQuantieme, choisir, bulle } = require('./quantieme-commun.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const barre = (page) => page.locator('#barre-actions').innerText();
const blocs = (page) => page.locator('#pan-etapes .pe-bloc .pe-libelle').allInnerTexts();
async function ouvrirBloc(page, libelle) {
  const tete = page.locator('#pan-etapes .pe-tete', { hasText: libelle });
  if ((await tete.getAttribute('aria-expanded')) !== 'true') await tete.click();
}

test('barre d’actions : non nommé, puis nommé et modifié, accompli, carnet', async () => {
  const page = await ouvrirQuantieme(nav);
  await choisir(page, 'ipayer');
  assert.equal(await barre(page), "2 échéances retenues pour l'export · nommez le dossier dans « Mon dossier »");
  assert.match(await page.locator('#progression').innerText(), /^0 \/ 2 étapes accomplies$/m);
  assert.equal(await page.locator('#bt-decocher').isDisabled(), true);

  await page.click('#bt-dossier');
  await page.waitForFunction(() => document.activeElement && document.activeElement.id === 'bt-fermer-panneau');
  await page.fill('#nom-dossier', 'Martin');
  assert.equal(await barre(page), "Martin · 2 échéances retenues pour l'export · ⬤ modifications non enregistrées");
  assert.equal(await page.locator('#barre-actions b').innerText(), 'Martin');
  assert.equal(await page.locator('#carnet-aide').innerText(), "Vide : rien n'apparaîtra sur les documents.");
  await page.fill('#carnet', 'Greffe appelé');
  assert.equal(await page.locator('#carnet-aide').innerText(), 'Vos notes figurent sur les documents imprimés.');
  assert.match(await barre(page), /export · carnet renseigné · ⬤ modifications/);
  // Le lien rouge ouvre le menu « Enregistrer et imprimer ».
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#panneau').isHidden(), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'bt-dossier');
  await page.click('#barre-actions [data-barre="menu"]');
  assert.equal(await page.locator('#menu-export').isVisible(), true);
  await page.keyboard.press('Escape');

  // Une étape exclue de l'export et une accomplie.
  await page.evaluate(() => { Quantieme.app.procedure.etapes[1].exporte = false; Quantieme.basculerFait(Quantieme.app.procedure.etapes[0]); });
  assert.equal(await barre(page), "Martin · 1 échéance retenue pour l'export · 1 accomplie · carnet renseigné · ⬤ modifications non enregistrées");
  assert.match(await page.locator('#progression').innerText(), /1 \/ 2 étapes accomplies/);
  assert.equal(await page.locator('#bt-decocher').isDisabled(), false);
  assert.equal(await page.locator('#progression .jauge span').getAttribute('style'), 'width:50%');
  // Plus rien à exporter : l'export vers l'agenda est désactivé.
  await page.evaluate(() => { Quantieme.app.procedure.etapes[0].exporte = false; Quantieme.rafraichir(); });
  assert.equal(await page.locator('#menu-ics').isDisabled(), true);
  assert.deepEqual(page.erreurs || [], []);
  await page.context().close();
});

test('éditeur : refus de déplacement, suppression qui réancre, étape ajoutée au 2 avril, annulation', async () => {
  const page = await ouvrirQuantieme(nav);
  await choisir(page, 'ipayer');
  await page.click('#bt-dossier');
  await page.click('#pan-avance summary');
  // « exe » part de « opp » : ni monter « exe », ni descendre « opp ».
  await ouvrirBloc(page, 'Ordonnance exécutoire');
  await page.click('#pan-etapes .pe-bloc.ouvert [data-pe="haut"]');
  assert.equal(await bulle(page), '« Ordonnance exécutoire à défaut » part de cette étape : elle doit rester après.');
  await ouvrirBloc(page, "Expiration du délai d'opposition");
  await page.click('#pan-etapes .pe-bloc.ouvert [data-pe="bas"]');
  assert.equal(await bulle(page), '« Ordonnance exécutoire à défaut » part de cette étape : elle doit rester après.');
  assert.deepEqual(await blocs(page), ["Expiration du délai d'opposition", 'Ordonnance exécutoire à défaut d\'opposition (exécution forcée possible)']);
  assert.equal(await page.evaluate(() => Quantieme.historique.pile.length), 0);

  // Une date épinglée bloque délai, unité et point de départ.
  await page.fill('#pan-etapes .pe-bloc.ouvert [data-champ="dateFixee"]', '2026-04-10');
  assert.deepEqual(await page.evaluate(() => ['delai', 'unite', 'depuis'].map((c) =>
    document.querySelector(`#pan-etapes .pe-bloc.ouvert [data-champ="${c}"]`).disabled)), [true, true, true]);
  await page.click('#pan-etapes .pe-bloc.ouvert [data-pe="retablir-calcul"]');

  // Deux étapes qui partent de « opp » : supprimée, elles partent du déclencheur.
  await page.evaluate(() => {
    const copie = Quantieme.etapeDupliquee(Quantieme.app.procedure.etapes[1], Quantieme.app.procedure.etapes, 1);
    Quantieme.app.procedure.etapes.push(copie);
    Quantieme.rafraichir();
  });
  await ouvrirBloc(page, "Expiration du délai d'opposition");
  await page.click('#pan-etapes .pe-bloc.ouvert [data-pe="supprimer"]');
  assert.equal(await bulle(page), 'Étape supprimée.');
  assert.deepEqual(await page.evaluate(() => Quantieme.app.procedure.etapes.map((e) => e.depuis)), ['', '']);
  assert.deepEqual(await page.evaluate(() => Quantieme.etatDossier().supprimees), ['opp']);

  // « + Ajouter une étape » : 1 mois après le lundi 2 mars 2026, le jeudi 2 avril.
  await page.click('#pan-etapes [data-pe="ajouter"]');
  assert.equal(await bulle(page), 'Étape ajoutée — complétez son délai et son fondement.');
  const ajoutee = await page.evaluate(() => {
    const x = Quantieme.app.echeances.find((y) => y.etape.libelle === 'Nouvelle étape');
    return [Quantieme.cle(x.date), x.reporte, x.etape.id.startsWith('perso-'), Quantieme.etatDossier().ordre.length];
  });
  assert.deepEqual(ajoutee, ['2026-04-02', false, true, 3]);
  assert.match(await page.locator('#pan-etapes .pe-bloc.ouvert .pe-date').innerText(), /jeu\. 02 avril 2026/);
  // Délai tapé 1 puis 15 : une date recalculée à chaque frappe, une photo par état nouveau.
  const avant = await page.evaluate(() => Quantieme.historique.pile.length);
  await page.locator('#pan-etapes .pe-bloc.ouvert [data-champ="delai"]').press('End');
  await page.locator('#pan-etapes .pe-bloc.ouvert [data-champ="delai"]').pressSequentially('5');
  assert.match(await page.locator('#pan-etapes .pe-bloc.ouvert .pe-date').innerText(), /mer\. 02 juin 2027/);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.champ), 'delai');
  assert.equal(await page.evaluate(() => Quantieme.historique.pile.length), avant + 1);
  await page.keyboard.press('Control+z');
  assert.equal(await bulle(page), 'Annulé — délai modifié');
  await page.keyboard.press('Control+z');
  assert.equal(await bulle(page), 'Annulé — étape ajoutée');
  assert.equal(await page.evaluate(() => Quantieme.app.procedure.etapes.some((e) => e.libelle === 'Nouvelle étape')), false);
  assert.deepEqual(page.erreurs || [], []);
  await page.context().close();
});

test('pièces suivent leur place, duplication du dossier, procédure rétablie après confirmation', async () => {
  const page = await ouvrirQuantieme(nav);
  await choisir(page, 'ipayer');
  await page.evaluate(() => { Quantieme.basculerAgenda(); });
  await page.click('#bt-dossier');
  const pieces = page.locator('#pan-pieces');
  assert.match(await pieces.innerText(), /0 \/ 5 pièces réunies/);
  await pieces.locator('[data-piece-panneau="opp|1"]').check();
  assert.match(await pieces.innerText(), /1 \/ 5 pièces réunies/);
  assert.deepEqual(await page.evaluate(() => Quantieme.etatDossier().pieces), ['opp|1']);
  // La première ligne des pièces retirée : la coche reste sur la deuxième place.
  await page.click('#pan-avance summary');
  await ouvrirBloc(page, "Expiration du délai d'opposition");
  await page.locator('#pan-etapes .pe-bloc.ouvert [data-champ="pieces"]').fill("Acte de signification\nDéclaration d'opposition au greffe ou lettre recommandée");
  await page.locator('#pan-etapes .pe-bloc.ouvert [data-champ="pieces"]').press('Tab');
  assert.equal(await pieces.locator('input:checked').evaluate((x) => x.parentElement.textContent.trim()),
    "Déclaration d'opposition au greffe ou lettre recommandée");

  // Dupliquer : sans nom reste sans nom, hors de l'agenda, rien d'accompli, corrections gardées.
  await page.evaluate(() => { Quantieme.app.procedure.etapes[1].delai = '2'; Quantieme.basculerFait(Quantieme.app.procedure.etapes[0]); });
  await page.keyboard.press('Escape');
  await page.evaluate(() => Quantieme.dupliquerDossier());
  assert.equal(await bulle(page), 'Dossier dupliqué — donnez-lui un nom ; corrections conservées, suivi remis à zéro.');
  const double = await page.evaluate(() => ({ nom: Quantieme.app.dossier, index: Quantieme.app.indexCourant, faits: Quantieme.app.procedure.etapes.filter((e) => e.fait).length,
    pieces: Quantieme.app.piecesCochees.size, d: Quantieme.etatDossier().etapes.exe && Quantieme.etatDossier().etapes.exe.d, ouvert: Quantieme.panneauOuvert() }));
  assert.deepEqual(double, { nom: '', index: -1, faits: 0, pieces: 0, d: '2', ouvert: true });

  // Rien à perdre : rétablie sans question. Une étape cochée : la question, refusée puis acceptée.
  let questions = 0;
  page.on('dialog', (d) => { questions++; (questions === 1 ? d.dismiss() : d.accept()); });
  await page.click('#pan-etapes [data-pe="reinitialiser"]');
  assert.equal(questions, 0);
  assert.equal(await page.evaluate(() => Quantieme.etatDossier().etapes.exe), undefined);
  await page.evaluate(() => { Quantieme.app.procedure.etapes[0].fait = true; Quantieme.rafraichir(); });
  await page.click('#pan-etapes [data-pe="reinitialiser"]');
  assert.equal(questions, 1);
  assert.equal(await page.evaluate(() => Quantieme.app.procedure.etapes[0].fait), true);
  await page.click('#pan-etapes [data-pe="reinitialiser"]');
  assert.equal(await bulle(page), 'Procédure rétablie — Ctrl+Z pour revenir en arrière.');
  assert.equal(await page.evaluate(() => [Quantieme.app.procedure.etapes[0].fait, Quantieme.historique.pile.length > 0].join()), 'false,true');
  assert.deepEqual(page.erreurs || [], []);
  await page.context().close();
});

test('panneau : Tab tourne dedans, le voile le ferme, le défilement revient', async () => {
  const page = await ouvrirQuantieme(nav, '', { contexte: { viewport: { width: 1000, height: 500 } } });
  await choisir(page, 'ipayer');
  await page.evaluate(() => window.scrollTo(0, 200));
  const y = await page.evaluate(() => window.scrollY);
  assert.equal(y, 200);
  await page.evaluate(() => document.getElementById('bt-dossier').click());
  await page.waitForFunction(() => document.activeElement.id === 'bt-fermer-panneau');
  await page.keyboard.press('Shift+Tab');
  const dernier = await page.evaluate(() => document.activeElement.closest('#panneau') !== null);
  assert.equal(dernier, true);
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'bt-fermer-panneau');
  await page.mouse.click(10, 250);  // le voile, à gauche du panneau
  assert.equal(await page.locator('#panneau').isHidden(), true);
  assert.equal(await page.evaluate(() => window.scrollY), y);
  // Depuis une étape du parcours, le panneau s'ouvre sur son réglage avancé, dépliée.
  await page.locator('#suite .etape-tete').first().click();
  await page.locator('#suite [data-action="avance"]').click();
  assert.equal(await page.locator('#pan-avance').getAttribute('open'), '');
  assert.equal(await page.locator('#pan-etapes .pe-bloc.ouvert').count(), 1);
  await page.waitForFunction(() => document.activeElement.classList.contains('pe-tete'));
  await page.context().close();
});
