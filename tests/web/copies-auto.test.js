// The desktop services of donnees.js in Chromium, with a fake command bridge that records every call
// and a fake clock in Europe/Paris: the automatic copy's timing and name, the empty-store rule, the
// keyring failure that must not send a copy in clear, the secrets services and the update dialogs.
// Without the shell the store facade fails to install, so the services run on the engine's storage.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

const PAGE = '<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8"><script src="donnees.js"></script></head><body></body></html>';
const R = 'https://depot.ordalis.page/Ordalis-Site/';

// The fake bridge: answers from window.__reponses (a value, {erreur}, or a function of the
// arguments), keeps the two keyring items like the shell does, and records each call.
function pontFactice(reponses) {
  window.__appels = [];
  window.__secrets = {};
  window.__reponses = reponses;
  window.ordalisNatif = {
    invoke(commande, args, options) {
      const brut = args instanceof Uint8Array;
      window.__appels.push({ commande, args: brut ? new TextDecoder().decode(args) : args, entetes: options && options.headers });
      if (commande === 'secret_ecrire' && !('secret_ecrire' in window.__reponses)) {
        const v = args.valeur.trim();
        if (v === '' || v === '{}') delete window.__secrets[args.compte]; else window.__secrets[args.compte] = args.valeur;
        return Promise.resolve(null);
      }
      if (commande === 'secret_lire' && !('secret_lire' in window.__reponses)) {
        return Promise.resolve(window.__secrets[args.compte] ?? null);
      }
      const r = window.__reponses[commande];
      if (typeof r === 'function') return Promise.resolve().then(() => r(args));
      if (r && r.erreur) return Promise.reject(r.erreur);
      return Promise.resolve(r === undefined ? null : r);
    },
  };
}

// A page on the fake bridge, its clock installed at `heure`, its storage pre-filled with `stockage`.
async function ouvrir({ heure = '2025-03-14T22:59:50Z', stockage = { droit_codes: '[]' }, reponses = {} } = {}) {
  const page = await nav.nouvellePage();
  page.dialogues = [];
  page.on('dialog', d => {
    page.dialogues.push({ type: d.type(), texte: d.message() });
    (page.reponseDialogue === false ? d.dismiss() : d.accept()).catch(() => {});
  });
  page.console = [];
  page.on('console', m => page.console.push(m.text()));
  // Paused before the page loads: time moves only when a test runs it.
  await page.clock.install({ time: new Date(Date.parse(heure) - 1000) });
  await page.clock.pauseAt(new Date(heure));
  const defaut = { copie_ecrire: { interne: true, externe: 'aucun' }, maj_active: true };
  await page.addInitScript(pontFactice, { ...defaut, ...reponses });
  await page.addInitScript(s => { for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v); }, stockage);
  await page.route(nav.base + 'copies-essai.html', route => route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: PAGE }));
  await page.goto(nav.base + 'copies-essai.html');
  return page;
}

const appels = (page, commande) => page.evaluate(c => window.__appels.filter(a => a.commande === c), commande);
// Waits in real time for the page's asynchronous work (IndexedDB, promises) to settle.
async function attendre(page, condition, ms = 3000) {
  const fin = Date.now() + ms;
  while (Date.now() < fin) {
    if (await condition()) return true;
    await new Promise(r => setTimeout(r, 50));
  }
  return false;
}
const finir = page => page.context().close();

test('first copy at 20 s, named by the local date across midnight, then recorded', async () => {
  const page = await ouvrir();
  await page.clock.runFor(19900);
  await new Promise(r => setTimeout(r, 300));
  assert.equal((await appels(page, 'copie_ecrire')).length, 0, 'nothing before 20 s');
  await page.clock.runFor(100);
  assert.ok(await attendre(page, async () => (await appels(page, 'copie_ecrire')).length === 1));
  const [copie] = await appels(page, 'copie_ecrire');
  // Still the 14th in UTC. A small copy goes in one piece, which is also the last.
  const { 'x-copie': id, ...entetes } = copie.entetes;
  assert.match(id, /^[0-9a-f]{32}$/);
  assert.deepEqual(entetes, { 'x-nom': 'ordalis-auto-2025-03-15.json', 'x-position': '0', 'x-total': String(Buffer.byteLength(copie.args)) });
  const paquet = JSON.parse(copie.args);
  assert.deepEqual(Object.keys(paquet), ['format', 'version', 'date', 'localStorage', 'pieces']);
  assert.equal(paquet.format, 'ordalis-sauvegarde');
  assert.deepEqual(paquet.localStorage, { droit_codes: '[]' });
  assert.ok(await attendre(page, () => page.evaluate(() => localStorage.getItem('ordalis_auto_derniere') === '2025-03-14T23:00:10.000Z')));
  // The 30-minute attempt finds a copy made minutes ago and does nothing.
  await page.clock.runFor(30 * 60 * 1000);
  await new Promise(r => setTimeout(r, 300));
  assert.equal((await appels(page, 'copie_ecrire')).length, 1);
  await finir(page);
});

const regle = [ // last copy, copies at 20 s?, copies at the 30-minute tick?, why
  [new Date(Date.parse('2025-03-14T22:59:50Z') - (5 * 60 + 59) * 60000).toISOString(), 0, 1, 'under six hours: wait for the 30-minute tick'],
  ['pas une date', 1, 1, 'not a date: copy'],
  ['2030-01-01T00:00:00.000Z', 1, 1, 'a clock once set ahead must not stop copies for years'],
];
for (const [derniere, a20s, a30min, pourquoi] of regle) {
  test(`six-hour rule: ${pourquoi}`, async () => {
    const page = await ouvrir({ stockage: { droit_codes: '[]', ordalis_auto_derniere: derniere } });
    await page.clock.runFor(20000);
    await attendre(page, async () => (await appels(page, 'copie_ecrire')).length >= a20s, 1500);
    assert.equal((await appels(page, 'copie_ecrire')).length, a20s);
    await page.clock.runFor(30 * 60 * 1000 - 20000);
    await attendre(page, async () => (await appels(page, 'copie_ecrire')).length >= a30min, 1500);
    assert.equal((await appels(page, 'copie_ecrire')).length, a30min);
    await finir(page);
  });
}

test('a store without any main store is never copied', async () => {
  const page = await ouvrir({ stockage: { ordalis_taille: '1', ordalis_auto_derniere: 'x', 'sj-profiles-vieux': '[]' } });
  assert.deepEqual(await page.evaluate(() => window.ordalisDonnees.copierMaintenant()), { ignoree: true });
  assert.equal((await appels(page, 'copie_ecrire')).length, 0);
  await finir(page);
});

// The keyring unreachable: with no copies password ever chosen (no marker in the store) the copy is
// written plain, as when no password is stored; once one was chosen, nothing is written in clear and
// the page says so once per run in a notice the user can close.
test('a failing keyring: plain copy when no password was chosen, none and a notice when one was', async () => {
  const panne = { secret_lire: { erreur: "Couldn't access platform secure storage: x" } };
  const libre = await ouvrir({ reponses: panne });
  const faite = await libre.evaluate(() => window.ordalisDonnees.copierMaintenant());
  assert.deepEqual(faite, { interne: true, externe: 'aucun' });
  const [copie] = await appels(libre, 'copie_ecrire');
  assert.equal(JSON.parse(copie.args).format, 'ordalis-sauvegarde');
  assert.equal(await libre.evaluate(() => document.getElementById('ordalis-alerte-trousseau')), null);
  await finir(libre);

  const page = await ouvrir({ reponses: panne, stockage: { droit_codes: '[]', ordalis_copies_protegees: '1' } });
  const erreur = await page.evaluate(() => window.ordalisDonnees.copierMaintenant().then(() => null, e => e.message));
  assert.match(erreur, /trousseau/);
  const avis = await page.evaluate(() => {
    const a = document.getElementById('ordalis-alerte-trousseau');
    return a && [a.getAttribute('role'), a.textContent, getComputedStyle(a).position];
  });
  assert.deepEqual(avis, ['alert', 'Copie de sécurité non faite : le trousseau du système est inaccessible, et vos ' +
    'copies sont protégées par un mot de passe. Aucune copie en clair n’a été écrite. Vérifiez que le trousseau ' +
    'de votre session est ouvert, puis relancez Ordalis.Fermer', 'fixed']);
  await page.click('#ordalis-alerte-trousseau button');
  assert.equal(await page.evaluate(() => document.getElementById('ordalis-alerte-trousseau')), null);
  await page.clock.runFor(20000);
  assert.ok(await attendre(page, () => page.console.some(l => l.startsWith('[Ordalis] copie de sécurité :'))));
  assert.equal((await appels(page, 'copie_ecrire')).length, 0);
  assert.equal(await page.evaluate(() => localStorage.getItem('ordalis_auto_derniere')), null);
  // Once per run: the automatic attempt did not bring the closed notice back.
  assert.equal(await page.evaluate(() => document.getElementById('ordalis-alerte-trousseau')), null);
  // The Home page's read of the password still treats the failure as none.
  assert.equal(await page.evaluate(() => window.ordalisCoffre.protection.motDePasse()), null);
  await finir(page);
});

test('with a copies password the copy is an envelope that opens with it', async () => {
  const page = await ouvrir();
  await page.evaluate(() => window.ordalisDonnees.protection.activer('clé des copies'));
  assert.equal(await page.evaluate(() => window.ordalisDonnees.protection.active()), true);
  await page.evaluate(() => window.ordalisDonnees.copierMaintenant());
  const [copie] = await appels(page, 'copie_ecrire');
  const env = JSON.parse(copie.args);
  assert.deepEqual(Object.keys(env), ['format', 'version', 'date', 'kdf', 'iterations', 'sel', 'iv', 'donnees']);
  const ouvert = await page.evaluate(e => window.ordalisCoffre.dechiffrer(e, 'clé des copies'), env);
  assert.deepEqual(ouvert.localStorage, { droit_codes: '[]' });
  // ouvrir: the stored password first, without asking; a plain package untouched, keyring unread.
  const avant = (await appels(page, 'secret_lire')).length;
  assert.deepEqual((await page.evaluate(e => window.ordalisCoffre.ouvrir(e, () => 'jamais'), env)).localStorage, { droit_codes: '[]' });
  assert.deepEqual(await page.evaluate(() => window.ordalisCoffre.ouvrir({ format: 'ordalis-sauvegarde', n: 1 }, null)), { format: 'ordalis-sauvegarde', n: 1 });
  assert.equal((await appels(page, 'secret_lire')).length, avant + 1);
  await finir(page);
});

// Copies made before a protection still hold the data in clear. None is removed: each plain copy,
// in Sauvegardes and in the external folder, is written again in its place (x-lieu) as an envelope;
// an unreadable one is kept and named. The marker that a password is chosen follows activer/retirer.
const CLAIR = '{"format":"ordalis-sauvegarde","version":1,"date":"2025-03-10T08:00:00.000Z","localStorage":{"droit_codes":"[1]"},"pieces":{}}';
function deuxDossiers(c) {
  const internes = ['ordalis-auto-2025-03-14.json', 'ordalis-auto-2025-03-11.json', 'ordalis-auto-2025-03-10.json'];
  const externes = [...internes, 'ordalis-auto-2025-02-01.json', 'ordalis-auto-2025-01-31.json'];
  window.__reponses.copies_lister = a => (a.externe ? externes : internes).map(nom => ({ nom, taille: 1 }));
  window.__reponses.copie_lire = a => a.nom === 'ordalis-auto-2025-03-11.json' ? '{"format":"ordalis-sauvegarde-chiffree","version":1}'
    : a.nom === 'ordalis-auto-2025-02-01.json' && a.externe ? 'pas du JSON' : c;
}
test('setting the copies password rewrites every earlier plain copy in both folders, deleting none', async () => {
  const page = await ouvrir();
  await page.evaluate(deuxDossiers, CLAIR);
  const bilan = await page.evaluate(() => window.ordalisDonnees.protection.activer('clé des copies'));
  assert.equal(await page.evaluate(() => localStorage.getItem('ordalis_copies_protegees')), '1');
  const ecrites = await appels(page, 'copie_ecrire');
  assert.deepEqual(ecrites.map(a => [a.entetes['x-nom'], a.entetes['x-lieu']]), [
    ['ordalis-auto-2025-03-14.json', 'interne'], ['ordalis-auto-2025-03-10.json', 'interne'],
    ['ordalis-auto-2025-03-14.json', 'externe'], ['ordalis-auto-2025-03-10.json', 'externe'],
    ['ordalis-auto-2025-01-31.json', 'externe']]);
  for (const e of ecrites) {
    assert.equal(JSON.stringify(await page.evaluate(x => window.ordalisCoffre.dechiffrer(x, 'clé des copies'), JSON.parse(e.args))), CLAIR);
  }
  assert.deepEqual(bilan, { rechiffrees: 5, gardees: ['dossier externe : ordalis-auto-2025-02-01.json'],
    message: '5 copies de sécurité antérieures ont été réécrites protégées. Cette copie n’a pas pu être réécrite et reste ' +
      'telle quelle : dossier externe : ordalis-auto-2025-02-01.json.' });
  await page.evaluate(() => window.ordalisDonnees.protection.retirer());
  assert.equal(await page.evaluate(() => localStorage.getItem('ordalis_copies_protegees')), null);
  await finir(page);
});

// Only a profile code, no copies password: the page that set the code gives the rewrite of a package;
// the copies it changes are written back plain, in their place; without it nothing is written.
test('a first profile code rewrites the earlier copies through the given transformation, deleting none', async () => {
  const page = await ouvrir();
  await page.evaluate(deuxDossiers, CLAIR);
  const sans = await page.evaluate(() => window.ordalisDonnees.protegerCopiesAnciennes());
  assert.equal((await appels(page, 'copie_ecrire')).length, 0);
  assert.deepEqual(sans.gardees, ['dossier externe : ordalis-auto-2025-02-01.json']);
  const bilan = await page.evaluate(() => window.ordalisDonnees.protegerCopiesAnciennes(async p => {
    p.localStorage.droit_codes = 'chiffré';
    return true;
  }));
  const ecrites = await appels(page, 'copie_ecrire');
  assert.equal(ecrites.length, 5);
  assert.deepEqual(JSON.parse(ecrites[0].args), { ...JSON.parse(CLAIR), localStorage: { droit_codes: 'chiffré' } });
  assert.equal(bilan.rechiffrees, 5);
  // A rewrite the shell refuses: the copy stays and is named.
  await page.evaluate(() => { window.__reponses.copie_ecrire = { erreur: 'copie introuvable : elle n’est pas réécrite' }; });
  const refus = await page.evaluate(() => window.ordalisDonnees.protegerCopiesAnciennes(async () => true));
  assert.equal(refus.rechiffrees, 0);
  assert.equal(refus.gardees.length, 6);
  await finir(page);
});

test('ouvrir asks again after a wrong password and gives up on empty', async () => {
  const page = await ouvrir();
  const r = await page.evaluate(async () => {
    const env = await window.ordalisCoffre.chiffrer('{"a":1}', 'bon');
    const vus = [];
    const reponses = ['mauvais', 'bon'];
    const ouvert = await window.ordalisCoffre.ouvrir(env, e => { vus.push(e === undefined ? 'rien' : e); return reponses.shift(); });
    const abandon = await window.ordalisCoffre.ouvrir(env, () => '');
    return { ouvert, vus, abandon };
  });
  assert.deepEqual(r, { ouvert: { a: 1 }, vus: ['rien', 'Mot de passe incorrect.'], abandon: null });
  await finir(page);
});

test('protection and AI keys go through the keyring commands', async () => {
  const page = await ouvrir();
  const r = await page.evaluate(async () => {
    const d = window.ordalisDonnees.protection;
    await d.activer('x');
    const apres = await d.active();
    await d.retirer();
    const retire = await d.active();
    const espaces = await d.activer('   ').then(() => 'accepté', e => e.message);
    await window.ordalisCles.ecrire({ openai: 'sk-1' });
    const cles = await window.ordalisCles.lire();
    await window.ordalisCles.ecrire({});
    const vides = await window.ordalisCles.lire();
    return { apres, retire, espaces, cles, vides };
  });
  assert.deepEqual(r, {
    apres: true, retire: false, espaces: 'Le trousseau du système n’a pas retenu le mot de passe.',
    cles: { openai: 'sk-1' }, vides: {},
  });
  const ecrits = (await appels(page, 'secret_ecrire')).map(a => a.args);
  assert.deepEqual(ecrits.slice(-2), [{ compte: 'cles-ia', valeur: '{"openai":"sk-1"}' }, { compte: 'cles-ia', valeur: '{}' }]);
  await finir(page);
});

const NOUVELLE = { courante: '1.3.1', derniere: '1.4', nouvelle: true, date: '', nouveautes: ['A', 'B'], lien: R + 'dl' };
test('manual update check: a new version asks, and accepting opens the link', async () => {
  const page = await ouvrir({ reponses: { maj_verifier: NOUVELLE } });
  const r = await page.evaluate(() => window.ordalisMaj(true));
  assert.deepEqual(r, NOUVELLE);
  assert.deepEqual(page.dialogues, [{
    type: 'confirm',
    texte: 'Ordalis 1.4 est disponible (vous avez la 1.3.1).\n\nNouveautés :\n• A\n• B\n\nOuvrir la page de téléchargement ?',
  }]);
  assert.deepEqual((await appels(page, 'ouvrir_lien')).map(a => a.args), [{ url: R + 'dl' }]);
  assert.equal(await page.evaluate(() => localStorage.getItem('ordalis_maj_verifiee')), '2025-03-14');  // 23:59:50 in Paris
  await finir(page);
});

test('manual update check: up to date, refused, failing, automatic', async () => {
  let page = await ouvrir({ reponses: { maj_verifier: { ...NOUVELLE, derniere: '1.3.1', nouvelle: false } } });
  await page.evaluate(() => window.ordalisMaj(true));
  assert.deepEqual(page.dialogues.map(d => d.texte), ['Ordalis est à jour.\n\nVous avez la version 1.3.1, la plus récente.']);
  await finir(page);

  page = await ouvrir({ reponses: { maj_verifier: { ...NOUVELLE, nouveautes: [] } } });
  page.reponseDialogue = false;
  await page.evaluate(() => window.ordalisMaj(true));
  assert.deepEqual(page.dialogues.map(d => d.texte), ['Ordalis 1.4 est disponible (vous avez la 1.3.1).\n\nOuvrir la page de téléchargement ?']);
  assert.equal((await appels(page, 'ouvrir_lien')).length, 0);
  await finir(page);

  page = await ouvrir({ stockage: { droit_codes: '[]', ordalis_maj_verifiee: '2025-01-01' }, reponses: { maj_verifier: { erreur: 'réponse illisible' } } });
  assert.equal(await page.evaluate(() => window.ordalisMaj(true).then(() => 'résolu', e => String(e))), 'réponse illisible');
  assert.deepEqual(page.dialogues.map(d => d.texte), ['La recherche de mise à jour a échoué.\n\nVérifiez votre connexion à Internet, puis réessayez.']);
  assert.equal(await page.evaluate(() => window.ordalisMaj(false).then(() => 'résolu', e => String(e))), 'réponse illisible');
  assert.equal(page.dialogues.length, 1, 'no dialog for an automatic check');
  assert.equal(await page.evaluate(() => localStorage.getItem('ordalis_maj_verifiee')), '2025-01-01');
  await finir(page);

  page = await ouvrir({ reponses: { maj_active: false, maj_verifier: NOUVELLE } });
  assert.equal(await page.evaluate(() => window.ordalisMaj(true)), null);
  assert.equal((await appels(page, 'maj_verifier')).length, 0);
  await finir(page);

  page = await ouvrir({ reponses: { maj_active: { erreur: 'pont fermé' } } });
  assert.equal(await page.evaluate(() => window.ordalisMaj(true).then(() => 'résolu', e => String(e))), 'pont fermé');
  assert.equal(page.dialogues.length, 0);
  await finir(page);
});
