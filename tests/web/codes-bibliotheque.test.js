// La bibliothèque des codes dans l'édition web : vérification hebdomadaire du dépôt, téléchargement,
// avis de mise à jour, liens profonds, copie dans « Mes articles ». Vrais codes générés, faux dépôt.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { DEPOT, ouvrirCodes, annonce, entete } = require('./codes-commun.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const JOUR = 24 * 3600 * 1000;
const verif = (ilYa, codes = []) => ({ ordalis_codes_verification: { quand: Date.now() - ilYa, catalogue: { codes } } });
const montee = page => page.waitForSelector('#biblioCodes .b-code');
const verifiee = page => page.waitForFunction(() => !!localStorage.getItem('ordalis_codes_verification'));
// Le montage a rendu la main (un relevé du dépôt serait alors demandé), puis une demande faite après
// lui est arrivée au faux dépôt : une demande du relevé y serait déjà notée.
const sansReleve = page => page.evaluate((depot) => OrdalisBibliotheque.monter()
  .then(() => fetch(depot + 'repere.json')).then((r) => r.status), DEPOT);
// Le corps de catalogue.json lu par la page, puis la tâche d'après : la suite du relevé (analyse,
// garde ou refus) a joué, elle n'attend plus rien.
const corpsLu = page => page.addInitScript(() => {
  const lire = Response.prototype.text;
  window.__catalogueLu = new Promise((fini) => {
    Response.prototype.text = function () {
      const t = lire.call(this);
      if (/\/catalogue\.json$/.test(this.url)) t.then(() => setTimeout(fini, 0), () => setTimeout(fini, 0));
      return t;
    };
  });
});

test('vérification hebdomadaire : sans relevé, à 6 jours, à 7 jours, forcée, en échec', async () => {
  const cas = [[null, 1], [6 * JOUR, 0], [7 * JOUR, 1], [8 * JOUR, 1]];
  for (const [ilYa, attendu] of cas) {
    const { page, demandes } = await ouvrirCodes(nav, '#codes', { stockage: ilYa === null ? {} : verif(ilYa) });
    await montee(page);
    if (attendu) await page.waitForFunction(q => JSON.parse(localStorage.getItem('ordalis_codes_verification')).quand > q, Date.now() - JOUR);
    else assert.equal(await sansReleve(page), 404);
    assert.equal(demandes.filter(d => d === 'catalogue.json').length, attendu, `relevé ${ilYa}`);
    if (attendu) assert.match(await page.locator('#biblioMaj').innerText(), /^Codes à jour, vérifié le \d+(er)? \S+\. Vérifier maintenant$/);
    await page.context().close();
  }
  // Jamais vérifié (le dépôt ne répond pas) : la page ne dit pas « à jour ».
  const jamais = await ouvrirCodes(nav, '#codes', { stockage: {}, depot: { 'catalogue.json': { status: 503, body: 'non' } } });
  await montee(jamais.page);
  await jamais.page.waitForFunction(() => !document.querySelector('#biblioVerifier')?.disabled);
  const jamaisVerifie = 'Mises à jour des codes : jamais vérifié. Vérifier maintenant';
  await jamais.page.waitForFunction((t) => document.getElementById('biblioMaj').innerText === t, jamaisVerifie);
  await jamais.page.context().close();
  // « Vérifier maintenant » hors connexion : l'avis et la date du relevé restent.
  const avant = verif(2 * JOUR);
  const { page, demandes } = await ouvrirCodes(nav, '#codes', { stockage: avant, depot: { 'catalogue.json': { status: 503, body: 'non' } } });
  await montee(page);
  const texte = await page.locator('#biblioMaj').innerText();
  await page.click('#biblioVerifier');
  await page.waitForFunction(() => !document.querySelector('#biblioVerifier').disabled);
  assert.equal(demandes.filter(d => d === 'catalogue.json').length, 1);
  assert.equal(await page.locator('#biblioMaj').innerText(), texte);
  assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('ordalis_codes_verification'))).quand, avant.ordalis_codes_verification.quand);
  await page.context().close();
});

test('catalogue distant mal formé : jamais gardé, la colonne reste entière', async () => {
  for (const corps of ['{}', '{"codes":5}', '[1,2]', 'pas du json', JSON.stringify({ codes: [{ slug: '../../x', version: 'v', taille: 1 }] })]) {
    const { page } = await ouvrirCodes(nav, '#codes', { depot: { 'catalogue.json': { body: corps } }, avant: corpsLu });
    await montee(page);
    await page.evaluate(() => window.__catalogueLu);
    const garde = await page.evaluate(() => localStorage.getItem('ordalis_codes_verification'));
    if (corps.startsWith('{"codes":[')) assert.deepEqual(JSON.parse(garde).catalogue.codes, [], corps);
    else assert.equal(garde, null, corps);
    assert.equal(await page.locator('#biblioCodes .b-code, #biblioCodes .b-indispo').count(), 26, corps);
    assert.deepEqual(page.erreurs || [], []);
    await page.context().close();
  }
});

test('avis de mise à jour, code nouveau du dépôt, téléchargement et mise à jour', async () => {
  const fs = require('fs');
  const path = require('path');
  const { DOSSIER_DEPOT } = require('./codes-commun.js');
  const distant = JSON.parse(fs.readFileSync(path.join(DOSSIER_DEPOT, 'catalogue.json'), 'utf8'));
  const crpa = distant.codes.find(c => c.ref === 'CRPA');
  const nouveau = Object.assign({}, crpa, { version: '2026-12-01', taille: 70000 });
  const pack = JSON.parse(fs.readFileSync(path.join(DOSSIER_DEPOT, 'codes', crpa.slug + '.json'), 'utf8'));
  pack.version = '2026-12-01';
  pack.articles[0][1] = 'Texte de la nouvelle version.';
  const codes = distant.codes.map(c => (c.slug === crpa.slug ? nouveau : c))
    .concat([{ slug: 'code-inconnu', nom: 'Code inconnu', version: '2026-01-01', taille: 5000, articles: 3 }]);
  const { page, demandes } = await ouvrirCodes(nav, '#codes', { depot: {
    'catalogue.json': { body: { codes } },
    ['codes/' + crpa.slug + '.json']: { body: pack },
    'codes/code-inconnu.json': { body: { slug: 'autre-chose', articles: [] } },
  } });
  await page.waitForSelector('#biblioMettreAJour');
  assert.equal(await page.locator('.b-maj-dispo').innerText(),
    'Mise à jour des codes disponible : Code des relations entre le public et l\'administration, version consolidée au 1er décembre 2026.');
  assert.equal(await page.locator('#biblioMettreAJour').innerText(), 'Mettre à jour (0,07 Mo)');
  // Le code inconnu du catalogue intégré vient en dernier, à télécharger ; un fichier d'un autre code est refusé.
  const dernier = page.locator('.b-adl[data-groupe="dl"] .b-code').last();
  assert.equal(await dernier.getAttribute('data-code'), 'code-inconnu');
  await page.click('.b-adl[data-groupe="dl"] summary');
  await dernier.click();
  await page.waitForFunction(() => /refusé/.test(document.querySelector('.commun-annonce')?.textContent || ''));
  assert.equal(await annonce(page), 'Téléchargement refusé : le fichier reçu pour le Code inconnu est mal formé (c\'est un autre code). Rien n\'a été enregistré.');
  assert.equal(await page.locator('.b-adl').first().getAttribute('open'), '', 'le groupe reste déplié');
  // Mise à jour : téléchargée, le code ouvert montre sa nouvelle version.
  await page.click('#biblioCodes .b-code[data-code="' + crpa.slug + '"]');
  await page.waitForSelector('#biblioDansQ');
  await page.click('#biblioMettreAJour');
  await page.waitForFunction(() => /Codes mis à jour/.test(document.querySelector('.commun-annonce')?.textContent || ''));
  await page.waitForFunction(() => /1er décembre 2026/.test(document.querySelector('#biblioContenu .b-tete')?.textContent || ''));
  assert.match(await page.locator('#biblioMaj').innerText(), /^Codes à jour/);
  assert.ok(demandes.includes('codes/' + crpa.slug + '.json'));
  await page.context().close();
});

test('télécharger un code du dépôt : il passe sur l’appareil et s’ouvre, même après rechargement', async () => {
  const { page } = await ouvrirCodes(nav, '#codes');
  await montee(page);
  assert.equal(await page.locator('#biblioCodes > ul .b-code').count(), 3);
  const rural = page.locator('.b-code[data-code="code-rural-et-de-la-peche-maritime"]');
  assert.equal(await rural.locator('.b-dl').textContent(), 'Télécharger · 2 Mo');
  await page.click('.b-adl[data-groupe="dl"] summary');
  await rural.click();
  await page.waitForSelector('#biblioDansQ', { timeout: 30000 });
  assert.equal(await annonce(page), 'Code rural et de la pêche maritime téléchargé : il reste sur cet appareil, même hors connexion.');
  assert.equal(await page.locator('#biblioCodes > ul .b-code').count(), 4);
  assert.equal(await page.locator('#biblioCodes > ul .b-code.actif').getAttribute('data-code'), 'code-rural-et-de-la-peche-maritime');
  assert.equal(await page.locator('#biblioCodes > ul .b-code.actif small').getAttribute('title'), '9\u202f724 articles, téléchargé');
  assert.match(await entete(page), /^Code rural et de la pêche maritime\n9\u202f724 articles en vigueur · version consolidée au 27 mars 2026/);
  await page.reload();
  await page.waitForSelector('.b-accueil');
  assert.match(await entete(page), /^Tous les codes\n29\u202f115 articles en vigueur dans 4 codes sur cet appareil\.$/);
  await page.context().close();
});

test('codes que personne ne fournit encore : « pas encore disponibles », sans bouton ni reproche au réseau', async () => {
  const { page } = await ouvrirCodes(nav, '#codes');
  await montee(page);
  await verifiee(page);
  // Le dépôt d'essai ne fournit que le code rural parmi les 23 codes non livrés.
  assert.deepEqual(await page.locator('.b-adl[data-groupe="dl"] .b-code').evaluateAll(l => l.map(b => b.dataset.code)),
    ['code-rural-et-de-la-peche-maritime']);
  const attente = page.locator('.b-adl[data-groupe="attente"]');
  assert.equal(await attente.locator('summary').innerText(), 'Pas encore disponibles · 22 codes');
  assert.equal(await attente.locator('.b-indispo').count(), 22);
  assert.equal(await attente.locator('button, .b-dl, [data-code]').count(), 0);
  assert.equal(await page.locator('[data-code="code-civil"]').count(), 0);
  await attente.locator('summary').click();
  assert.equal(await attente.locator('.b-indispo').first().innerText(), 'Code civil\npas encore disponible');
  assert.match(await entete(page), /sur cet appareil, 1 autre à télécharger\.$/);
  // Le lien profond vers un tel code le dit, sans parler de connexion.
  await page.evaluate(() => { location.hash = '#code=CIV&art=1240'; });
  await page.waitForFunction(() => /pas encore/.test(document.querySelector('.commun-annonce')?.textContent || ''));
  assert.equal(await annonce(page), 'Le Code civil n\'est pas encore disponible : le dépôt public Ordalis-Codes ne le propose pas encore.');
  assert.deepEqual(page.erreurs || [], []);
  await page.context().close();
  // Dès que le dépôt annonce une version, le code passe « à télécharger » ; s'il manque pourtant au
  // dépôt (404), la page le dit sans accuser la connexion.
  const annonceCivil = { slug: 'code-civil', nom: 'Code civil', version: '2026-12-01', taille: 339050, articles: 2899 };
  const p2 = (await ouvrirCodes(nav, '#codes', { depot: { 'catalogue.json': { body: { codes: [annonceCivil] } } } })).page;
  await p2.waitForSelector('.b-adl[data-groupe="dl"] [data-code="code-civil"]', { state: 'attached' });
  assert.equal(await p2.locator('.b-adl[data-groupe="attente"] .b-indispo').count(), 21);
  await p2.click('.b-adl[data-groupe="dl"] summary');
  await p2.click('[data-code="code-civil"]');
  await p2.waitForFunction(() => /dépôt/.test(document.querySelector('.commun-annonce')?.textContent || '') &&
    !/depuis le dépôt/.test(document.querySelector('.commun-annonce').textContent));
  assert.equal(await annonce(p2), 'Le Code civil n\'est pas encore sur le dépôt public Ordalis-Codes. Réessayez plus tard.');
  await p2.context().close();
});

test('fichier téléchargé mal formé : refusé avec sa raison, rien d’enregistré', async () => {
  const fs = require('fs');
  const path = require('path');
  const { DOSSIER_DEPOT } = require('./codes-commun.js');
  const slug = 'code-rural-et-de-la-peche-maritime';
  const bon = JSON.parse(fs.readFileSync(path.join(DOSSIER_DEPOT, 'codes', slug + '.json'), 'utf8'));
  const avec = (retouche) => { const c = JSON.parse(JSON.stringify(bon)); retouche(c); return c; };
  const cas = [  // corps reçu, raison dite
    [avec(c => { c.articles = { 0: ['1', 'x', '2026-01-01', '1', -1] }; }), '« articles » n\'est pas une liste'],
    [avec(c => { c.sections = 'plan'; }), '« sections » n\'est pas une liste'],
    [avec(c => { delete c.nom; }), 'le nom du code manque'],
    [avec(c => { c.version = 'demain'; }), 'la version n\'est pas une date'],
    [avec(c => { c.sections[0][1] = 1; c.sections[1][1] = 0; }), 'le plan des sections tourne en rond'],
    [avec(c => { c.articles[5][4] = c.sections.length; }), 'l\'article 6 est mal formé'],
    [avec(c => { c.articles[0] = { numero: '1' }; }), 'l\'article 1 est mal formé'],
    ['{"slug": "code-rural', 'ce n\'est pas du JSON'],
  ];
  const depot = {};
  const { page } = await ouvrirCodes(nav, '#codes', { depot });
  await montee(page);
  await page.click('.b-adl[data-groupe="dl"] summary');
  for (const [corps, raison] of cas) {
    depot['codes/' + slug + '.json'] = { body: corps };
    await page.evaluate(() => { document.querySelector('.commun-annonce')?.replaceChildren(); });
    await page.click('.b-code[data-code="' + slug + '"]');
    await page.waitForFunction(() => /Rien n'a été enregistré/.test(document.querySelector('.commun-annonce')?.textContent || ''));
    assert.equal(await annonce(page), 'Téléchargement refusé : le fichier reçu pour le Code rural et de la pêche maritime est mal formé (' +
      raison + '). Rien n\'a été enregistré.');
    assert.equal(await page.evaluate(() => new Promise(ok => {
      const r = indexedDB.open('ordalis-codes', 1);
      r.onupgradeneeded = () => { if (!r.result.objectStoreNames.contains('codes')) r.result.createObjectStore('codes'); };
      r.onsuccess = () => { const q = r.result.transaction('codes').objectStore('codes').count(); q.onsuccess = () => { r.result.close(); ok(q.result); }; };
    })), 0, raison);
    assert.equal(await page.locator('#biblioCodes > ul .b-code').count(), 3, raison);
  }
  // Le bon fichier passe ensuite.
  delete depot['codes/' + slug + '.json'];
  await page.click('.b-code[data-code="' + slug + '"]');
  await page.waitForSelector('#biblioDansQ', { timeout: 30000 });
  assert.equal(await page.locator('#biblioCodes > ul .b-code').count(), 4);
  assert.deepEqual(page.erreurs || [], []);
  await page.context().close();
});

test('liens profonds : par clé, par slug, article absent, code absent, échappement cassé, texte hostile', async () => {
  for (const suite of ['#code=TRAV&art=L1235-3', '#code=code-du-travail&art=L.%201235-3']) {
    const { page } = await ouvrirCodes(nav, suite);
    await page.waitForSelector('.b-art.cible', { timeout: 20000 });
    assert.equal(await page.locator('#vueCodes').isVisible(), true);
    assert.equal(await page.locator('.b-art.cible').count(), 1);
    assert.equal(await page.locator('.b-art.cible h3').innerText(), 'Art. L1235-3');
    assert.equal(await page.locator('.b-art.cible').getAttribute('id'), 'b-code-du-travail-401');
    // Les sections du chemin sont ouvertes et remplies ; le tableau de l'article a sa ligne d'en-tête.
    assert.equal(await page.evaluate(() => { let n = 0; for (let e = document.querySelector('.b-art.cible'); e; e = e.parentElement) if (e.matches('.b-sec[open][data-fait]')) n++; return n; }) >= 3, true);
    assert.ok(await page.locator('.b-art.cible .b-tableau tr:first-child th').count() > 1);
    await page.context().close();
  }
  const { page } = await ouvrirCodes(nav, '#code=TRAV&art=L9999-9');
  await page.waitForSelector('#biblioDansQ');
  await page.waitForFunction(() => document.querySelector('.commun-annonce'));
  assert.equal(await annonce(page), 'Article L9999-9 introuvable dans le Code du travail.');
  // Un échappement mal formé : le texte brut sert ; un code absent laisse l'accueil et le dit.
  await page.evaluate(() => { location.hash = '#code=CIV&art=100%'; });
  await page.waitForFunction(() => /pas encore/.test(document.querySelector('.commun-annonce').textContent));
  assert.equal(await annonce(page), 'Le Code civil n\'est pas encore disponible : le dépôt public Ordalis-Codes ne le propose pas encore.');
  assert.equal(await page.locator('.b-accueil').count(), 1);
  await page.evaluate(() => { location.hash = '#code=TRAV&art=%3Cimg%20src%3Dx%20onerror%3D%22window.pris%3D1%22%3E%25'; });
  await page.waitForFunction(() => /introuvable/.test(document.querySelector('.commun-annonce').textContent));
  assert.equal(await annonce(page), 'Article <img src=x onerror="window.pris=1">% introuvable dans le Code du travail.');
  assert.equal(await page.evaluate(() => document.querySelectorAll('img[src="x"]').length + (window.pris || 0)), 0);
  assert.equal(await page.evaluate(() => window.OrdalisBibliotheque.ouvrir('ZZZ', '')), false);
  assert.deepEqual(page.erreurs || [], []);
  await page.context().close();
});

test('copier un article dans « Mes articles », puis y aller', async () => {
  const { page } = await ouvrirCodes(nav, '#code=TRAV&art=L1411-1');
  await page.waitForSelector('.b-art.cible [data-ajouter]', { timeout: 20000 });
  await page.click('.b-art.cible [data-ajouter]');
  const lien = page.locator('.b-art.cible [data-mien]');
  assert.match(await lien.innerText(), /^\s*Dans mes articles$/);  // le ✓ devient une icône
  assert.equal(await page.evaluate(() => document.activeElement.matches('.b-art.cible [data-mien]')), true);
  assert.equal(await annonce(page), 'Art. L1411-1 ajouté à vos articles : vous pouvez l\'annoter, le marquer « à retenir » ou en faire une carte.');
  const [art] = JSON.parse(await page.evaluate(() => localStorage.getItem('droit_codes')));
  assert.match(art.id, /^art-\d+-[0-9a-z]{4}$/);
  assert.deepEqual(Object.keys(art), ['id', 'note', 'star', 'arrets', 'matiere', 'code', 'numero', 'texte', 'vigueur', 'verifie', 'source', 'legiarti']);
  assert.equal(art.matiere, 'Prud\'hommes');
  assert.equal(art.code, 'Code du travail');
  assert.equal(art.source, 'LEGI (DILA), version consolidée au 27 mars 2026');
  assert.match(art.legiarti, /^LEGIARTI\d{12}$/);
  assert.equal(await page.locator('#compteMiens').innerText(), '1');
  await lien.click();
  await page.waitForSelector('#vueMiens:not([hidden]) .mien.cible[open]');
  assert.equal(await page.evaluate(() => location.hash), '#art-' + art.id);
  assert.equal(await page.locator('.mien.cible').getAttribute('id'), art.id);
  // Les onglets remplacent l'adresse sans nouvelle entrée d'historique.
  const longueur = await page.evaluate(() => history.length);
  await page.click('#ongCodes');
  assert.equal(await page.evaluate(() => location.hash), '#codes');
  await page.click('#ongMiens');
  assert.equal(await page.evaluate(() => location.hash), '');
  assert.equal(await page.evaluate(() => history.length), longueur);
  // Une recherche vaine qui ressemble à un numéro mène à la bibliothèque.
  await page.fill('#miensQ', 'L1235-3');
  await page.click('[data-chercher-codes]');
  await page.waitForFunction(() => /résultat/.test(document.querySelector('#biblioContenu > .b-tete h2')?.textContent || ''), null, { timeout: 20000 });
  assert.equal(await page.evaluate(() => location.hash), '#codes');
  assert.equal(await page.inputValue('#biblioQ'), 'L1235-3');
  await page.context().close();
});
