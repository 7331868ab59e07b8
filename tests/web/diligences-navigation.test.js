// Zezevovovo dans Chromium : menu et onglets, palette de commandes, raccourcis clavier, aide du clavier.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { ouvrirDiligences, erreurs } = require('./diligences-navigation-commun.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const actives = (page) => page.evaluate(() => [...document.querySelectorAll('.page.active')].map((p) => p.id));
const menuActif = (page) => page.evaluate(() => [...document.querySelectorAll('#nav .nav-item.active')].map((n) => n.getAttribute('data-page')));
const titres = (page) => page.locator('#cmd-results .cmd-item .cmd-item-title').allTextContents();
const ouverte = (page, id) => page.evaluate((i) => document.getElementById(i).classList.contains('show'), id);

// Des litiges dans la base ouverte, et un compteur des clics sur les boutons « nouveau ».
async function preparer(page) {
  await page.evaluate(() => {
    window.DB = { soc: [], ctr: [{ ref: 'CTR-0001', titre: 'Bail commercial', type: 'Bail', stat: 'En cours' }],
      lit: Array.from({ length: 12 }, (_, i) => ({ ref: 'LIT-' + String(i + 1).padStart(4, '0'), obj: 'Objet <b>' + i + '</b>', adv: 'Adverse', stat: 'Actif' })), cons: [] };
    // Les clics sur les boutons « nouveau » sont comptés et gardés : leurs formulaires ne sont pas l'objet ici.
    window.__clics = { ctr: 0, lit: 0 };
    window.addEventListener('click', (e) => {
      const id = e.target && e.target.id;
      if (id !== 'btn-new-ctr' && id !== 'btn-new-lit') return;
      window.__clics[id === 'btn-new-ctr' ? 'ctr' : 'lit']++;
      e.stopImmediatePropagation();
    }, true);
    window.__ouvertures = [];
    window.openTimeline = (i) => window.__ouvertures.push(i);
  });
}

test('menu, onglets des pages groupées, touche Entrée sur une entrée', async () => {
  const page = await ouvrirDiligences(nav);
  await page.locator('#nav .nav-item[data-page="litiges"]').click();
  assert.deepEqual(await actives(page), ['page-litiges']);
  assert.deepEqual(await menuActif(page), ['litiges']);
  await page.evaluate(() => goPage('graphe'));
  const onglets = page.locator('#page-graphe > .sj-onglets[role="tablist"] [role="tab"]');
  assert.deepEqual(await onglets.allTextContents(), ['Statistiques', 'Graphe des relations', 'Vue 360°']);
  assert.deepEqual(await onglets.evaluateAll((l) => l.map((b) => b.getAttribute('aria-selected'))), ['false', 'true', 'false']);
  assert.deepEqual(await menuActif(page), ['stats']);
  await onglets.nth(2).click();
  assert.deepEqual(await actives(page), ['page-vue360']);
  assert.equal(await page.locator('#page-vue360 > .sj-onglets [aria-selected="true"]').textContent(), 'Vue 360°');
  const entree = page.locator('#nav .nav-item[data-page="dashboard"]');
  assert.equal(await entree.getAttribute('role'), 'button');
  await entree.focus();
  await page.clock.install();
  await page.keyboard.press('Enter');
  assert.deepEqual(await actives(page), ['page-dashboard']);
  // Le fondu de la section quittée ne laisse rien sur la section montrée : l'horloge de l'essai passe
  // l'image du fondu, ses 110 ms et les 80 ms du dessin.
  await page.clock.runFor(300);
  assert.equal(await page.evaluate(() => document.getElementById('page-vue360').style.opacity), '0');
  assert.deepEqual(await page.evaluate(() => document.getElementById('page-dashboard').style.opacity), '');
  assert.equal(erreurs(page), undefined);
  await page.context().close();
});

test('palette : ouverture, douze entrées, flèches, Entrée, aucun résultat, fermetures', async () => {
  const page = await ouvrirDiligences(nav);
  await preparer(page);
  await page.keyboard.press('Control+k');
  assert.equal(await ouverte(page, 'cmd-overlay'), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'cmd-input');
  assert.deepEqual(await titres(page), ['Tableau de bord', 'Sociétés', 'Contrats', 'Litiges', 'Calendrier', 'Apparence',
    'Prescription', 'Prévisionnel', 'Relations (Graphe)', 'Statistiques', 'Pipeline des litiges', 'Vue 360°']);
  await page.keyboard.type('lit');
  const t = await titres(page);
  assert.deepEqual(t.slice(0, 4), ['Litiges', 'Pipeline des litiges', 'Graphe des relations', 'LIT-0001 — Objet <b>0</b>']);
  // Pages et dossiers : dix lignes ensemble ; viennent ensuite les autres outils de la suite.
  assert.deepEqual(t.slice(3, 10), Array.from({ length: 7 }, (_, i) => `LIT-000${i + 1} — Objet <b>${i}</b>`));
  assert.ok(t.slice(10).every((x) => !x.startsWith('LIT-')));
  assert.equal(await page.locator('#cmd-results b').count(), 0);  // le balisage des données reste du texte
  // Flèche basse jusqu'au bout : la dernière ligne reste choisie ; Entrée ouvre le dossier choisi.
  for (let i = 0; i < t.length + 2; i++) await page.keyboard.press('ArrowDown');
  assert.equal(await page.locator('#cmd-results .cmd-item.selected').getAttribute('data-cmd-i'), String(t.length - 1));
  for (let i = t.length - 1; i > 8; i--) await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  assert.equal(await ouverte(page, 'cmd-overlay'), false);
  assert.deepEqual(await actives(page), ['page-litiges']);
  await page.waitForFunction(() => window.__ouvertures.length === 1);
  assert.deepEqual(await page.evaluate(() => window.__ouvertures), [5]);
  // Aucun résultat : Entrée ne fait rien.
  await page.keyboard.press('Control+k');
  await page.keyboard.type('zzzz');
  assert.equal(await page.locator('#cmd-results').textContent(), 'Aucun résultat');
  await page.keyboard.press('Enter');
  assert.equal(await ouverte(page, 'cmd-overlay'), true);
  await page.keyboard.press('Escape');
  assert.equal(await ouverte(page, 'cmd-overlay'), false);
  // Un clic sur une ligne, puis un clic sur le fond.
  await page.keyboard.press('Control+k');
  await page.locator('#cmd-results .cmd-item', { hasText: 'Statistiques' }).click();
  assert.deepEqual(await actives(page), ['page-stats']);
  await page.evaluate(() => openCmd());
  await page.locator('#cmd-overlay').dispatchEvent('click');  // sur le fond lui-même, pas sur la boîte
  assert.equal(await ouverte(page, 'cmd-overlay'), false);
  assert.equal(erreurs(page), undefined);
  await page.context().close();
});

test('raccourcis : chiffres, lettres, champs, modificateurs, pavé de code', async () => {
  const page = await ouvrirDiligences(nav);
  await preparer(page);
  const cas = [ // touche, page attendue
    ['3', 'page-contrats'], ['d', 'page-dashboard'], ['k', 'page-kanban'], ['A', 'page-calendrier'],
    ['s', 'page-stats'], ['6', 'page-recherche'], ['Control+1', 'page-dashboard'], ['c', 'page-contrats'],
    ['Control+c', 'page-contrats'], ['Alt+9', 'page-kanban'], ['Control+a', 'page-kanban'], ['Shift+D', 'page-dashboard'],
  ];
  for (const [touche, attendu] of cas) {
    await page.evaluate(() => document.activeElement && document.activeElement.blur());
    await page.keyboard.press(touche);
    assert.deepEqual(await actives(page), [attendu], touche);
  }
  assert.deepEqual(await menuActif(page), ['dashboard']);
  // Clavier AZERTY : la touche du 3 sans Maj donne « " ».
  await page.evaluate(() => document.body.dispatchEvent(new KeyboardEvent('keydown', { key: '"', code: 'Digit3', bubbles: true })));
  assert.deepEqual(await actives(page), ['page-contrats']);
  assert.deepEqual(await menuActif(page), ['contrats']);
  // Dans un champ, le chiffre s'écrit.
  await page.evaluate(() => goPage('recherche'));
  await page.locator('#search-global').focus();
  await page.keyboard.press('4');
  assert.equal(await page.locator('#search-global').inputValue(), '4');
  assert.deepEqual(await actives(page), ['page-recherche']);
  // N depuis les litiges : formulaire d'un nouveau contrat, sur la page des contrats.
  await page.evaluate(() => { document.activeElement.blur(); goPage('litiges'); });
  await page.keyboard.press('n');
  assert.deepEqual(await actives(page), ['page-contrats']);
  await page.waitForFunction(() => window.__clics.ctr >= 1);
  assert.equal(await page.evaluate(() => window.__clics.lit), 0);
  await page.keyboard.press('l');
  assert.deepEqual(await actives(page), ['page-litiges']);
  await page.waitForFunction(() => window.__clics.lit >= 1);
  // Le pavé de code couvre la page : ses chiffres ne changent pas la section derrière lui.
  await page.evaluate(() => document.getElementById('pin-overlay').classList.add('open'));
  await page.keyboard.press('2');
  assert.deepEqual(await actives(page), ['page-litiges']);
  await page.evaluate(() => document.getElementById('pin-overlay').classList.remove('open'));
  await page.keyboard.press('2');
  assert.deepEqual(await actives(page), ['page-societes']);
  assert.equal(erreurs(page), undefined);
  await page.context().close();
});

test('« ? » ouvre la palette, un second « ? » l\'aide du clavier ; Échap les ferme', async () => {
  const page = await ouvrirDiligences(nav);
  await page.keyboard.press('?');
  assert.equal(await ouverte(page, 'cmd-overlay'), true);
  assert.equal(await ouverte(page, 'kb-help-overlay'), false);
  await page.keyboard.press('?');
  assert.equal(await ouverte(page, 'cmd-overlay'), false);
  assert.equal(await ouverte(page, 'kb-help-overlay'), true);
  assert.equal(await page.locator('#kb-help-titre').textContent(), '⌨️ Raccourcis clavier');
  assert.deepEqual(await page.locator('#kb-help-overlay .kb-row > span:first-child').allTextContents(), ['Aller au tableau de bord',
    'Aller aux Contrats', 'Aller aux Litiges', 'Aller au Kanban', 'Aller au Calendrier', 'Recherche globale', 'Nouveau contrat',
    'Nouveau litige', 'Pages du menu', 'Palette de commandes', 'Fermer popup / modal', 'Aide raccourcis']);
  await page.keyboard.press('Escape');
  assert.equal(await ouverte(page, 'kb-help-overlay'), false);
  await page.evaluate(() => window._navAideClavier(true));
  await page.locator('#kb-help-close').click();
  assert.equal(await ouverte(page, 'kb-help-overlay'), false);
  // Échap ferme la palette même depuis son champ.
  await page.keyboard.press('Control+k');
  await page.keyboard.type('con');
  await page.keyboard.press('Escape');
  assert.equal(await ouverte(page, 'cmd-overlay'), false);
  assert.equal(erreurs(page), undefined);
  await page.context().close();
});

test('l’aide dit ce que font les touches, s’ouvre d’un clic ; Ctrl+K dans un formulaire ouvert ne passe pas derrière lui', async () => {
  const page = await ouvrirDiligences(nav);
  await preparer(page);
  // L'aide et les touches disent la même chose : N crée un contrat, L un litige, de n'importe quelle page.
  const ligne = (libelle) => page.locator('#kb-help-overlay .kb-row', { hasText: libelle }).locator('span').nth(1).textContent();
  assert.equal(await ligne('Nouveau contrat'), 'N depuis toute page');
  assert.equal(await ligne('Nouveau litige'), 'L depuis toute page');
  await page.evaluate(() => goPage('litiges'));
  await page.keyboard.press('n');
  await page.waitForFunction(() => window.__clics.ctr >= 1);
  assert.equal(await page.evaluate(() => window.__clics.lit), 0);
  await page.keyboard.press('l');
  await page.waitForFunction(() => window.__clics.lit >= 1);
  // L'aide s'ouvre depuis la ligne d'aide de la palette et depuis la page Apparence.
  await page.keyboard.press('Control+k');
  await page.locator('#cmd-aide').click();
  assert.equal(await ouverte(page, 'cmd-overlay'), false);
  assert.equal(await ouverte(page, 'kb-help-overlay'), true);
  await page.keyboard.press('Escape');
  await page.evaluate(() => goPage('settings'));
  await page.locator('#page-settings.active #set-aide-clavier').click();
  assert.equal(await ouverte(page, 'kb-help-overlay'), true);
  await page.keyboard.press('Escape');
  // Un formulaire ouvert : Ctrl+K n'ouvre pas la palette derrière lui, le texte reste où il est tapé.
  await page.evaluate(() => { goPage('contrats'); openM('m-ctr'); });
  await page.locator('#c-titre').fill('Mon contrat');
  await page.locator('#c-titre').focus();
  await page.keyboard.press('Control+k');
  await page.keyboard.type('lit');
  assert.equal(await ouverte(page, 'cmd-overlay'), false);
  assert.equal(await page.locator('#c-titre').inputValue(), 'Mon contratlit');
  await page.locator('#c-notes').focus();
  await page.keyboard.press('?');
  assert.equal(await ouverte(page, 'cmd-overlay'), false);
  // Le formulaire refermé, la palette s'ouvre de nouveau.
  await page.evaluate(() => closeM('m-ctr'));
  await page.keyboard.press('Control+k');
  assert.equal(await ouverte(page, 'cmd-overlay'), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'cmd-input');
  assert.equal(erreurs(page), undefined);
  await page.context().close();
});

test('formulaire du contrat : le préavis se lit, la case « tacite » tient sur la ligne de son libellé', async () => {
  const page = await ouvrirDiligences(nav);
  for (const largeur of [1280, 860]) {
    await page.setViewportSize({ width: largeur, height: 860 });
    await page.evaluate(() => openM('m-ctr'));
    await page.locator('#c-preavis').fill('12345');
    const m = await page.evaluate(() => {
      const r = (id) => document.getElementById(id).getBoundingClientRect();
      const libelle = document.getElementById('c-tacite').closest('label').getBoundingClientRect();
      return { preavis: r('c-preavis').width, unite: r('c-preavis-unite').width, ligne: document.getElementById('c-preavis').parentElement.getBoundingClientRect().width,
        caseL: r('c-tacite').width, caseTop: r('c-tacite').top, caseBas: r('c-tacite').bottom, libTop: libelle.top, libH: libelle.height };
    });
    assert.ok(m.preavis > m.ligne / 2, JSON.stringify(m));
    assert.ok(m.unite >= 80 && m.unite < m.ligne / 2, JSON.stringify(m));
    assert.ok(m.caseL < 30, JSON.stringify(m));
    // Une seule ligne : la case et son texte ont la même hauteur de boîte, à quelques pixels près.
    assert.ok(m.libH < 32 && m.caseTop >= m.libTop - 1 && m.caseBas <= m.libTop + m.libH + 1, JSON.stringify(m));
    await page.evaluate(() => closeM('m-ctr'));
  }
  await page.context().close();
});
