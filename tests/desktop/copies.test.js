// Les copies de sécurité dans le vrai programme : le mot de passe des copies va au trousseau et nulle
// part ailleurs, une copie chiffrée arrive dans Sauvegardes (en plusieurs morceaux quand elle est
// grande, sous le même format qu'avant), et un magasin perdu est remis en place depuis la copie la
// plus récente.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const crypto = require('crypto');
const { execFileSync } = require('child_process');
const { demarrer, nouveauDossier } = require('./pilote.js');

const MDP = 'mdp-essai-bureau-7f3a';

// Exécute une promesse de la page et rend sa valeur, ou « ERREUR … ».
function promesse(o, corps, ...args) {
  return o.executerAsync(`const fini = arguments[arguments.length - 1];
    Promise.resolve().then(() => { ${corps} }).then(v => fini(v === undefined ? null : v), e => fini('ERREUR ' + ((e && e.message) || e)));`, ...args);
}

function secretTool(compte) {
  try {
    return execFileSync('secret-tool', ['lookup', 'service', 'com.ordalis.ordalis', 'account', compte]).toString();
  } catch { return null; }  // pas d'élément : secret-tool sort en erreur
}

// Un temporaire d'une écriture en cours peut être renommé entre la liste et la lecture.
function lireSiLa(p) {
  try { return fs.readFileSync(p); } catch (e) { if (e.code === 'ENOENT') return Buffer.alloc(0); throw e; }
}

// Les fichiers sous `dossier` dont les octets contiennent `texte`.
function fichiersContenant(dossier, texte) {
  const trouves = [];
  const aiguille = Buffer.from(texte);
  const parcourir = d => {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      const p = path.join(d, e.name);
      if (e.isDirectory()) parcourir(p);
      else if (e.isFile() && lireSiLa(p).includes(aiguille)) trouves.push(p);
    }
  };
  parcourir(dossier);
  return trouves;
}

function jourLocal(d = new Date()) {
  return [d.getFullYear(), d.getMonth() + 1, d.getDate()].map((n, i) => String(n).padStart(i ? 2 : 4, '0')).join('-');
}

test('le mot de passe des copies va au trousseau, et la copie chiffrée dans Sauvegardes', async () => {
  const o = await demarrer();
  try {
    assert.equal(await promesse(o, `return window.ordalisDonnees.protection.activer(arguments[0]).then(() => 'ok');`, MDP), 'ok');
    assert.equal(secretTool('mdp-copies'), MDP);
    const r = await promesse(o, `localStorage.setItem('droit_codes', '[]'); return window.ordalisDonnees.copierMaintenant();`);
    assert.deepEqual(r, { interne: true, externe: 'aucun' });
    const sauvegardes = path.join(o.dossierApp, 'Sauvegardes');
    const fichier = path.join(sauvegardes, `ordalis-auto-${jourLocal()}.json`);
    const env = JSON.parse(fs.readFileSync(fichier, 'utf8'));
    assert.equal(env.format, 'ordalis-sauvegarde-chiffree');
    assert.equal(fs.statSync(fichier).mode & 0o777, 0o600);
    assert.equal(fs.statSync(sauvegardes).mode & 0o777, 0o700);
    // Nulle part dans le dossier de l'application, le stockage web ou la copie.
    await o.executer(`localStorage.setItem('ordalis_essai', 'x'); return 1`);
    assert.deepEqual(fichiersContenant(o.dossier, MDP), []);
    assert.equal(await promesse(o, `return window.ordalisDonnees.protection.retirer().then(() => window.ordalisDonnees.protection.active());`), false);
    assert.equal(secretTool('mdp-copies'), null);
  } finally {
    await o.arreter();
  }
});

// L'enveloppe chiffrée, ouverte et faite ici par node seul, sans le code des pages : PBKDF2-SHA-256,
// AES-256-GCM (étiquette de 16 octets au bout), Base64 standard.
function ouvrirEnveloppe(env, mdp) {
  const cle = crypto.pbkdf2Sync(mdp, Buffer.from(env.sel, 'base64'), env.iterations, 32, 'sha256');
  const tout = Buffer.from(env.donnees, 'base64');
  const d = crypto.createDecipheriv('aes-256-gcm', cle, Buffer.from(env.iv, 'base64'));
  d.setAuthTag(tout.subarray(tout.length - 16));
  return JSON.parse(Buffer.concat([d.update(tout.subarray(0, tout.length - 16)), d.final()]).toString('utf8'));
}
function fermerEnveloppe(paquet, mdp) {
  const sel = crypto.randomBytes(16), iv = crypto.randomBytes(12);
  const c = crypto.createCipheriv('aes-256-gcm', crypto.pbkdf2Sync(mdp, sel, 600000, 32, 'sha256'), iv);
  const donnees = Buffer.concat([c.update(JSON.stringify(paquet), 'utf8'), c.final(), c.getAuthTag()]);
  return { format: 'ordalis-sauvegarde-chiffree', version: 1, date: paquet.date, kdf: 'PBKDF2-SHA256', iterations: 600000,
    sel: sel.toString('base64'), iv: iv.toString('base64'), donnees: donnees.toString('base64') };
}

// Un dossier d'essai dont Sauvegardes tient une copie, et aucun Magasin.
function dossierAvecCopie(contenu) {
  const d = nouveauDossier();
  const s = path.join(d, 'data', 'com.ordalis.ordalis', 'Sauvegardes');
  fs.mkdirSync(s, { recursive: true });
  fs.writeFileSync(path.join(s, 'ordalis-auto-2025-03-12.json'), JSON.stringify({ format: 'ordalis-sauvegarde', version: 1,
    date: '2025-03-12T08:00:00.000Z', localStorage: { droit_codes: '[{"id":"vieux"}]' }, pieces: {} }));
  fs.writeFileSync(path.join(s, 'ordalis-auto-2025-03-13.json'), JSON.stringify(contenu));
  return d;
}

const ARTICLES = '[{"id":"art-1","code":"Code civil","numero":"1240"}]';
const PAQUET = { format: 'ordalis-sauvegarde', version: 1, date: '2025-03-13T08:00:00.000Z',
  localStorage: { droit_codes: ARTICLES, ordalis_taille: '1.15' }, pieces: {} };

const alerte = o => o._requete('GET', o._s('/alert/text')).catch(() => null);

test('un Magasin supprimé est remis en place depuis la copie la plus récente', async t => {
  const o = await demarrer({ dossier: dossierAvecCopie(PAQUET), attendreChargement: false });
  try {
    const texte = await o.attendre(() => alerte(o), 20000).catch(() => null);
    assert.equal(texte, 'Vos données ont été retrouvées.\n\nLe stockage de l’application était vide ; ' +
      'Ordalis a remis en place sa dernière copie de sécurité.');
    await o._requete('POST', o._s('/alert/accept'), {});
    await o.attendre(async () => (await o.executer(`return document.readyState === 'complete' && localStorage.getItem('droit_codes')`)) === ARTICLES, 15000);
    assert.equal(await o.executer(`return localStorage.getItem('ordalis_taille')`), '1.15');
    assert.equal(await o.executer(`return sessionStorage.getItem('ordalis_reprise_faite')`), '1');
    // La page rechargée ne refera pas la copie du jour à partir de ce qu'elle vient de reprendre.
    assert.ok(await o.executer(`return localStorage.getItem('ordalis_auto_derniere')`));
  } finally {
    await o.arreter();
  }
});

test('une copie chiffrée sans mot de passe rangé n’est pas reprise, et rien n’est demandé', async t => {
  const enveloppe = { format: 'ordalis-sauvegarde-chiffree', version: 1, date: '2025-03-13T08:00:00.000Z', kdf: 'PBKDF2-SHA256',
    iterations: 600000, sel: 'AAECAwQFBgcICQoLDA0ODw==', iv: 'oKGio6Slpqeoqaqr', donnees: 'AAAAAAAAAAAAAAAAAAAAAA==' };
  const o = await demarrer({ dossier: dossierAvecCopie(enveloppe) });
  try {
    assert.ok(await o.executer('return !!(window.ordalisStockage && window.ordalisStockage.actif)'), 'magasin des pages branché');
    // Une copie demandée attend la fin de la reprise : sa réponse dit que la reprise est finie, sans données.
    assert.deepEqual(await o.executerAsync('ordalisDonnees.copierMaintenant().then(arguments[0], (e) => arguments[0](String(e)))'),
      { ignoree: true });
    assert.equal(await alerte(o), null);
    assert.equal(await o.executer(`return localStorage.getItem('droit_codes')`), null);
  } finally {
    await o.arreter();
  }
});

// Une copie écrite par ce programme se relit sans lui (node seul, comme la lisaient les versions
// d'avant les morceaux et le fil des copies), et ce programme la reprend dans un magasin perdu ; en
// clair comme protégée.
for (const protegee of [false, true]) {
  test(`une grande copie ${protegee ? 'protégée' : 'en clair'} part en morceaux et garde le format : node l’ouvre, le programme la reprend`, async () => {
    // 7 Mo de valeurs : la copie en fait plus de 7 Mio, soit deux morceaux au moins.
    const grandes = { 'sjp-p1-data': 'a'.repeat(5 << 20), 'sjp-p2-data': 'é'.repeat(1 << 20) + '😀"\\\n\u0001' };
    const nom = `ordalis-auto-${jourLocal()}.json`;
    const o = await demarrer();
    let texte;
    try {
      if (protegee) await promesse(o, `return window.ordalisDonnees.protection.activer(arguments[0]).then(() => 'ok');`, MDP);
      // Le fil des copies se lance depuis le schéma des pages : un Worker, et aucun repli dans la page.
      const r = await promesse(o, `for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);
        localStorage.setItem('droit_codes', '[]');
        const W = window.Worker, avert = console.warn, suivi = { fils: 0, avertissements: [] };
        window.Worker = class extends W { constructor(...a) { super(...a); suivi.fils++; } };
        console.warn = (...a) => { suivi.avertissements.push(a.join(' ')); avert.apply(console, a); };
        return window.ordalisDonnees.copierMaintenant().then(r => ({ r, suivi }));`, grandes);
      assert.deepEqual(r, { r: { interne: true, externe: 'aucun' }, suivi: { fils: 1, avertissements: [] } });
      const sauvegardes = path.join(o.dossierApp, 'Sauvegardes');
      assert.deepEqual(fs.readdirSync(sauvegardes), [nom]);  // aucun temporaire
      texte = fs.readFileSync(path.join(sauvegardes, nom), 'utf8');
      const objet = JSON.parse(texte);
      assert.equal(texte, JSON.stringify(objet), 'le JSON compact');
      assert.ok(Buffer.byteLength(texte) > 7 << 20);
      assert.equal(objet.format, protegee ? 'ordalis-sauvegarde-chiffree' : 'ordalis-sauvegarde');
      const copie = protegee ? ouvrirEnveloppe(objet, MDP) : objet;
      assert.deepEqual(Object.keys(copie), ['format', 'version', 'date', 'localStorage', 'pieces']);
      assert.equal(copie.format, 'ordalis-sauvegarde');
      for (const [k, v] of Object.entries(grandes)) assert.ok(copie.localStorage[k] === v, k);
    } finally {
      await o.arreter();
    }
    // Un magasin perdu, cette copie seule dans Sauvegardes : le programme la reprend.
    const d = nouveauDossier();
    const s = path.join(d, 'data', 'com.ordalis.ordalis', 'Sauvegardes');
    fs.mkdirSync(s, { recursive: true });
    fs.writeFileSync(path.join(s, nom), texte);
    const p = await demarrer({ dossier: d, attendreChargement: false });
    try {
      assert.ok(await p.attendre(() => alerte(p), 30000).catch(() => null), 'reprise annoncée');
      await p._requete('POST', p._s('/alert/accept'), {});
      await p.attendre(async () => (await p.executer(`return document.readyState === 'complete' && localStorage.getItem('droit_codes')`)) === '[]', 15000);
      for (const [k, v] of Object.entries(grandes)) assert.ok(await p.executer(`return localStorage.getItem(arguments[0]) === arguments[1]`, k, v), k);
    } finally {
      if (protegee) await promesse(p, `return window.ordalisDonnees.protection.retirer();`).catch(() => null);
      await p.arreter();
    }
  });
}

test('une copie chiffrée faite hors du programme, comme avant les morceaux, est reprise', async () => {
  const d = nouveauDossier();
  const s = path.join(d, 'data', 'com.ordalis.ordalis', 'Sauvegardes');
  fs.mkdirSync(s, { recursive: true });
  const grande = 'a'.repeat(5 << 20);
  const paquet = { ...PAQUET, localStorage: { droit_codes: ARTICLES, 'sjp-p1-data': grande } };
  fs.writeFileSync(path.join(s, 'ordalis-auto-2025-03-13.json'), JSON.stringify(fermerEnveloppe(paquet, MDP)));
  execFileSync('secret-tool', ['store', '--label=essai', 'service', 'com.ordalis.ordalis', 'account', 'mdp-copies'], { input: MDP });
  const p = await demarrer({ dossier: d, attendreChargement: false });
  try {
    assert.ok(await p.attendre(() => alerte(p), 30000).catch(() => null), 'reprise annoncée');
    await p._requete('POST', p._s('/alert/accept'), {});
    await p.attendre(async () => (await p.executer(`return document.readyState === 'complete' && localStorage.getItem('droit_codes')`)) === ARTICLES, 15000);
    assert.ok(await p.executer(`return localStorage.getItem('sjp-p1-data') === arguments[0]`, grande));
  } finally {
    await promesse(p, `return window.ordalisDonnees.protection.retirer();`).catch(() => null);
    await p.arreter();
  }
});

// Le mot de passe des copies posé après coup : chaque copie d'avant en clair, dans Sauvegardes et
// dans le dossier externe (qui en garde trente), est réécrite chiffrée à sa place ; aucune n'est
// supprimée, les fichiers de l'utilisateur restent.
test('protéger les copies d’avant les réécrit chiffrées dans les deux dossiers, sans en supprimer', async () => {
  const racine = nouveauDossier();
  const app = path.join(racine, 'data', 'com.ordalis.ordalis');
  const externe = path.join(racine, 'cle-usb');
  fs.mkdirSync(path.join(app, 'Sauvegardes'), { recursive: true });
  fs.mkdirSync(externe);
  fs.writeFileSync(path.join(app, 'dossier-copies.txt'), externe);
  const clair = (j) => JSON.stringify({ format: 'ordalis-sauvegarde', version: 1, date: `2025-01-${j}T08:00:00.000Z`,
    localStorage: { droit_codes: `["secret-${j}"]` }, pieces: {} });
  const jours = Array.from({ length: 20 }, (_, i) => String(i + 1).padStart(2, '0'));
  for (const j of jours) fs.writeFileSync(path.join(externe, `ordalis-auto-2025-01-${j}.json`), clair(j));
  for (const j of jours.slice(-3)) fs.writeFileSync(path.join(app, 'Sauvegardes', `ordalis-auto-2025-01-${j}.json`), clair(j));
  fs.writeFileSync(path.join(externe, 'notes.txt'), 'à moi');
  const o = await demarrer({ dossier: racine, attendreChargement: false });
  try {
    // Premier lancement, magasin vide : la copie la plus récente est d'abord reprise, annoncée, puis la
    // page se recharge. La protection attend la page rechargée, sinon le rechargement coupe son appel.
    await o.attendre(async () => {
      if (await alerte(o)) await o._requete('POST', o._s('/alert/accept'), {});
      return o.executer(`return document.readyState === 'complete' &&
        performance.getEntriesByType('navigation')[0].type === 'reload'`).catch(() => false);
    }, 30000);
    const bilan = await promesse(o, `return window.ordalisDonnees.protection.activer(arguments[0]);`, MDP);
    assert.equal(bilan.rechiffrees, 23, JSON.stringify(bilan));
    assert.deepEqual(fs.readdirSync(externe).sort(), ['notes.txt', ...jours.map((j) => `ordalis-auto-2025-01-${j}.json`)]);
    assert.equal(fs.readdirSync(path.join(app, 'Sauvegardes')).length, 3);
    assert.deepEqual([...fichiersContenant(externe, '"secret-'), ...fichiersContenant(path.join(app, 'Sauvegardes'), '"secret-')], []);
    // Chaque copie s'ouvre avec le mot de passe et rend son contenu d'avant.
    const texte = fs.readFileSync(path.join(externe, 'ordalis-auto-2025-01-01.json'), 'utf8');
    const ouvert = await promesse(o, `return window.ordalisCoffre.dechiffrer(JSON.parse(arguments[0]), arguments[1]);`, texte, MDP);
    assert.deepEqual(ouvert, JSON.parse(clair('01')));
  } finally {
    await o.arreter();
    fs.rmSync(racine, { recursive: true, force: true });
  }
});

// Sans trousseau (pas de session D-Bus) : sans mot de passe jamais choisi, la copie s'écrit en clair
// comme sans mot de passe ; s'il en a été choisi un, rien ne s'écrit et la page le dit.
test('trousseau absent : copie en clair sans mot de passe choisi ; aucune, et un avis, s’il en a été choisi un', async () => {
  const o = await demarrer({ env: { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/ordalis-essai' } });
  try {
    const r = await promesse(o, `localStorage.setItem('droit_codes', '["clair"]'); return window.ordalisDonnees.copierMaintenant();`);
    assert.deepEqual(r, { interne: true, externe: 'aucun' });
    const fichier = path.join(o.dossierApp, 'Sauvegardes', `ordalis-auto-${jourLocal()}.json`);
    assert.equal(JSON.parse(fs.readFileSync(fichier, 'utf8')).format, 'ordalis-sauvegarde');
    fs.unlinkSync(fichier);
    const refus = await promesse(o, `localStorage.setItem('ordalis_copies_protegees', '1'); return window.ordalisDonnees.copierMaintenant();`);
    assert.match(refus, /^ERREUR Le trousseau du système est inaccessible/);
    assert.ok(!fs.existsSync(fichier));
    const avis = await o.executer(`const a = document.getElementById('ordalis-alerte-trousseau'); return a && a.textContent;`);
    assert.match(avis, /^Copie de sécurité non faite : le trousseau du système est inaccessible/);
  } finally {
    await o.arreter();
  }
});
