// Zezevovovo dans le programme : la base d'un profil écrite par la page arrive au magasin et revient
// après un redémarrage, en clair puis chiffrée sous un code (chiffrement du moteur sous le schéma de
// l'application).
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { demarrer } = require('./pilote.js');

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

// Ouvre Zezevovovo et attend qu'un profil soit ouvert (le choix est lancé par le démarrage de la
// page ; s'il n'a pas eu lieu, on le lance).
async function ouvrirDiligences(o) {
  await o.naviguer('ordalis://localhost/diligences.html');
  await o.attendre(async () => (await o.executer('return document.readyState')) === 'complete', 15000);
  await o.executer(`if (!window.sjProfils?._pfActive && !document.getElementById('profile-screen').classList.contains('visible')) pfInit();`);
  return o.attendre(() => o.executer('return window.sjProfils?._pfActive'), 10000);
}

// Le contenu du fichier du magasin d'une clé, quand il remplit la condition.
async function attendreFichier(o, cle, condition, delaiMs = 8000) {
  const magasin = path.join(o.dossierApp, 'Magasin');
  const fichier = path.join(magasin, encodeURIComponent(cle).replace(/\./g, '%2E') + '.v');
  const fin = Date.now() + delaiMs;
  for (;;) {
    try {
      const v = fs.readFileSync(fichier, 'utf8');
      if (condition(v)) return v;
    } catch { /* pas encore écrit */ }
    if (Date.now() > fin) assert.fail(`${fichier} n'a pas reçu la valeur attendue`);
    await pause(100);
  }
}

test('la base d\'un profil, en clair puis chiffrée, arrive au magasin et revient après redémarrage', async () => {
  let o = await demarrer();
  try {
    const pid = await ouvrirDiligences(o);
    assert.match(pid, /^p\d+$/);
    assert.equal(await o.executer('return window.ordalisStockage && window.ordalisStockage.actif'), true);
    // En clair.
    const ok = await o.executer(`DB.soc.push({ ref: 'SOC-1', nom: 'Société « Été »' }); return persist();`);
    assert.equal(ok, true);
    const texte = await attendreFichier(o, `sjp-${pid}-data`, (v) => v.includes('SOC-1'));
    assert.equal(JSON.parse(texte).soc[0].nom, 'Société « Été »');
    await attendreFichier(o, 'sj-profiles', (v) => v.includes(pid));

    o = await o.redemarrer();
    assert.equal(await ouvrirDiligences(o), pid);
    assert.equal(await o.executer('return DB.soc[0].nom'), 'Société « Été »');

    // Un code : le moteur chiffre sous le schéma de l'application, la base part chiffrée.
    assert.equal(await o.executer('return sjCryptoDispo()'), true);
    const pose = await o.executerAsync(`
      const fini = arguments[0];
      sjAppliquerPin(sjProfils._pfActive, '246810', null, DB)
        .then(() => { DB.soc.push({ ref: 'SOC-2', nom: 'Bêta' }); persist(); return sjEcriture; })
        .then(() => fini('ok'), (e) => fini('échec : ' + e));`);
    assert.equal(pose, 'ok');
    const env = JSON.parse(await attendreFichier(o, `sjp-${pid}-data`, (v) => v.startsWith('{"enc":1')));
    assert.ok(env.iv && env.ct);
    // Un fichier .tmp d'une écriture en cours peut être renommé entre la liste et la lecture.
    const lire = (f) => {
      try { return fs.readFileSync(path.join(o.dossierApp, 'Magasin', f), 'utf8'); } catch (e) { if (e.code === 'ENOENT') return ''; throw e; }
    };
    const tout = fs.readdirSync(path.join(o.dossierApp, 'Magasin')).map(lire).join('\n');
    assert.ok(!tout.includes('Bêta') && !tout.includes('246810'), 'ni la base ni le code en clair');

    o = await o.redemarrer();
    await o.naviguer('ordalis://localhost/diligences.html');
    await o.attendre(async () => (await o.executer('return document.readyState')) === 'complete', 15000);
    const relu = await o.executerAsync(`
      const fini = arguments[0];
      const p = pfAll()[0];
      sjVerifierPin(p, '246810')
        .then((cle) => sjDechiffrerAvec(cle, JSON.parse(localStorage.getItem('sjp-' + p.id + '-data'))))
        .then((t) => fini(JSON.parse(t).soc.map((s) => s.nom)), (e) => fini('échec : ' + e));`);
    assert.deepEqual(relu, ['Société « Été »', 'Bêta']);
  } finally {
    await o.arreter();
  }
});
