// Le magasin des pages dans le vrai programme : fichiers dans Magasin, valeurs après redémarrage,
// écriture faite en quittant une page, import du premier lancement, cadre d'une autre origine refusé.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { demarrer } = require('./pilote.js');

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Attend que le fichier existe avec ce contenu (la sauvegarde est différée de 600 ms).
async function attendreFichier(chemin, contenu, delaiMs = 5000) {
  const fin = Date.now() + delaiMs;
  for (;;) {
    try {
      if (fs.readFileSync(chemin, 'utf8') === contenu) return;
    } catch { /* pas encore là */ }
    if (Date.now() > fin) assert.fail(`${chemin} n'a pas reçu la valeur attendue`);
    await pause(100);
  }
}

const mode = (chemin) => (fs.statSync(chemin).mode & 0o777).toString(8);

test('setItem : un fichier dans Magasin, et la valeur revient après un redémarrage', async () => {
  let o = await demarrer();
  try {
    const actif = await o.executer(`
      localStorage.setItem('essai.bureau', 'valeur é');
      return window.ordalisStockage && window.ordalisStockage.actif;`);
    assert.equal(actif, true);
    const magasin = path.join(o.dossierApp, 'Magasin');
    await attendreFichier(path.join(magasin, 'essai%2Ebureau.v'), 'valeur é');
    assert.equal(fs.readFileSync(path.join(magasin, '.migre'), 'utf8'), 'ok');
    assert.equal(mode(magasin), '700');
    assert.equal(mode(path.join(magasin, 'essai%2Ebureau.v')), '600');

    // Écrite puis le programme arrêté aussitôt : la sauvegarde de sortie la garde.
    await o.executer(`localStorage.setItem('juste-avant', 'fin'); localStorage.removeItem('essai.bureau');`);
    o = await o.redemarrer();
    const relu = await o.executer(`return [localStorage.getItem('juste-avant'), localStorage.getItem('essai.bureau')];`);
    assert.deepEqual(relu, ['fin', null]);
    assert.ok(!fs.existsSync(path.join(magasin, 'essai%2Ebureau.v')));
  } finally {
    await o.arreter();
  }
});

test('une écriture faite pendant pagehide arrive au magasin', async () => {
  const o = await demarrer();
  try {
    await o.executer(`
      addEventListener('pagehide', () => {
        localStorage.setItem('depart', 'd'.repeat(100000));
        localStorage.setItem('depart-ordre', '1');
        localStorage.setItem('depart-ordre', '2');
      });
      location.href = 'confidentialite.html';`);
    await o.attendre(async () => (await o.adresse()).endsWith('/confidentialite.html') &&
      (await o.executer('return document.readyState')) === 'complete', 10000);
    const lu = await o.executer(`
      const v = localStorage.getItem('depart');
      return [v && v.length, localStorage.getItem('depart-ordre')];`);
    assert.deepEqual(lu, [100000, '2']);
    await attendreFichier(path.join(o.dossierApp, 'Magasin', 'depart-ordre.v'), '2');
  } finally {
    await o.arreter();
  }
});

// Le stockage propre du moteur, vu d'un cadre vide de la même origine (donnees.js n'y est pas).
const MOTEUR = `
  const f = document.createElement('iframe');
  document.body.appendChild(f);
  const moteur = f.contentWindow.localStorage;`;

test('premier lancement : le stockage du moteur est repris une seule fois', async () => {
  let o = await demarrer();
  try {
    await o.executer(`${MOTEUR}
      moteur.setItem('ancienne', 'reprise');
      moteur.setItem('sj_ai_keys', 'secret');`);
    // Sans repère, le prochain chargement refait l'import du premier lancement.
    fs.rmSync(path.join(o.dossierApp, 'Magasin', '.migre'));
    o = await o.redemarrer();
    const apres = await o.executer(`${MOTEUR}
      moteur.setItem('trop-tard', 'non');
      return [localStorage.getItem('ancienne'), localStorage.getItem('sj_ai_keys'), moteur.getItem('sj_ai_keys')];`);
    assert.deepEqual(apres, ['reprise', 'secret', null]);
    await o.executer('window.__avantRechargement = true; location.reload()');
    await o.attendre(() => o.executer("return !window.__avantRechargement && document.readyState === 'complete'"), 10000);
    assert.equal(await o.executer(`return localStorage.getItem('trop-tard');`), null);
    assert.ok(fs.existsSync(path.join(o.dossierApp, 'Magasin', '.migre')));
  } finally {
    await o.arreter();
  }
});

test('un cadre d’une autre origine ne lit ni n’écrit le magasin', async () => {
  const o = await demarrer();
  try {
    await o.executer(`localStorage.setItem('secret-du-magasin', 'x');`);
    const r = await o.executerAsync(`
      const fini = arguments[arguments.length - 1];
      addEventListener('message', (e) => fini(e.data), { once: true });
      const f = document.createElement('iframe');
      f.sandbox = 'allow-scripts';
      f.srcdoc = '<script>' +
        'const r = {};' +
        'try { const x = new XMLHttpRequest(); x.open("GET", "ordalis-data://localhost/all", false); x.send();' +
        '  r.statut = x.status; r.texte = x.responseText; } catch (e) { r.erreur = String(e); }' +
        'try { const x = new XMLHttpRequest(); x.open("POST", "ordalis-data://localhost/set?k=pirate", false); x.send("1");' +
        '  r.ecriture = x.status; } catch (e) { r.ecriture = String(e); }' +
        'const canal = window.webkit && webkit.messageHandlers && webkit.messageHandlers.ordalisMagasin;' +
        'const m = canal ? canal.postMessage({ j: "devine", op: "set", k: "pirate", v: "1" }) : Promise.reject(new Error("absent"));' +
        'm.then(() => { r.message = "accepté"; }, (e) => { r.message = String(e.message || e); })' +
        ' .finally(() => parent.postMessage(r, "*"));' +
        '<' + '/script>';
      document.body.appendChild(f);`);
    assert.notEqual(r.statut, 200, JSON.stringify(r));
    assert.ok(!String(r.texte || '').includes('secret-du-magasin'), JSON.stringify(r));
    assert.notEqual(r.ecriture, 200, JSON.stringify(r));
    assert.notEqual(r.message, 'accepté', JSON.stringify(r));
    const statut = await o.executer(`
      const x = new XMLHttpRequest();
      x.open('GET', 'ordalis-data://localhost/get?k=pirate', false);
      x.send();
      return x.status;`);
    assert.equal(statut, 404);
    // Repère : une écriture de la page, faite après ; quand elle est sur le disque, l'autre y serait.
    await o.executer(`localStorage.setItem('repere', 'oui'); return true;`);
    await attendreFichier(path.join(o.dossierApp, 'Magasin', 'repere.v'), 'oui');
    assert.ok(!fs.existsSync(path.join(o.dossierApp, 'Magasin', 'pirate.v')));
  } finally {
    await o.arreter();
  }
});
