// La fenêtre « Copies de sécurité » de l'accueil dans le vrai programme : au clavier (le focus y reste,
// Échap la ferme et le rend au bouton), un mot de passe tapé deux fois, un dossier externe choisi par le
// sélecteur d'essai (son chemin porte du balisage, montré tel quel), une copie faite et listée, chiffrée
// sur le disque ici et dans le dossier externe ; la recherche de mise à jour répond par le dialogue.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { demarrer, nouveauDossier } = require('./pilote.js');

const MDP = 'mdp-accueil-essai-31';
const SECRET = 'texte-tres-secret-accueil';
const PIEGE = '<img src=x onerror="window.pique=1">';

function secretTool(compte) {
  try {
    return execFileSync('secret-tool', ['lookup', 'service', 'com.ordalis.ordalis', 'account', compte]).toString();
  } catch { return null; }
}
function jourLocal(d = new Date()) {
  return [d.getFullYear(), d.getMonth() + 1, d.getDate()].map((n, i) => String(n).padStart(i ? 2 : 4, '0')).join('-');
}
const TOUCHE = { Tab: '\uE004', Escape: '\uE00C' };
// Une vraie touche, reçue par l'élément qui a le focus. Maj+Tab n'arrive pas par le pilote de WebKitGTK
// (touche « Unidentified ») : elle est alors posée comme événement sur l'élément qui a le focus.
function touche(o, nom, maj) {
  if (maj) {
    return o.executer(`document.activeElement.dispatchEvent(new KeyboardEvent('keydown',
      { key: arguments[0], shiftKey: true, bubbles: true, cancelable: true })); return 1;`, nom);
  }
  const seq = [{ type: 'keyDown', value: TOUCHE[nom] }, { type: 'keyUp', value: TOUCHE[nom] }];
  return o._requete('POST', o._s('/actions'), { actions: [{ type: 'key', id: 'clavier', actions: seq }] });
}
const focus = o => o.executer(`const a = document.activeElement;
  return a ? (a.id || a.dataset.cs || a.className || a.tagName) : null;`);
const texte = (o, id) => o.executer('return document.getElementById(arguments[0]).textContent', id);
const alerte = o => o._requete('GET', o._s('/alert/text')).catch(() => null);

test('copies de sécurité depuis l’accueil : mot de passe, dossier externe, copie listée et chiffrée', async () => {
  const dossier = nouveauDossier();
  const externe = path.join(dossier, 'cle-usb', PIEGE);
  fs.mkdirSync(externe, { recursive: true });
  fs.writeFileSync(path.join(externe, 'notes.txt'), 'à moi');
  const o = await demarrer({ dossier, env: { ORDALIS_ESSAI_DOSSIER: externe } });
  try {
    await o.executer(`localStorage.setItem('droit_codes', JSON.stringify([{ id: 'a1', texte: arguments[0] }])); return 1;`, SECRET);
    await o.naviguer('ordalis://localhost/Hub.html');
    await o.attendre(() => o.executer('return !document.getElementById("copies-securite").hidden'), 10000);
    assert.equal(await texte(o, 'copies-resume'), 'Aucune copie faite pour l’instant.');

    // Au clavier : ouverte, le focus y entre et y tourne ; Échap la ferme et rend le focus au bouton.
    await o.cliquer('#copies-ouvrir');
    await o.attendre(() => o.executer('return !document.querySelector(".cs-fond").hidden'), 5000);
    assert.equal(await o.executer('return document.activeElement.getAttribute("role")'), 'dialog');
    await touche(o, 'Tab');
    assert.equal(await focus(o), 'fermer');
    await touche(o, 'Tab', true);
    assert.equal(await focus(o), 'maj');
    await touche(o, 'Tab');
    assert.equal(await focus(o), 'fermer');
    await touche(o, 'Tab');
    assert.equal(await focus(o), 'copier');
    await touche(o, 'Escape');
    assert.equal(await o.executer('return document.querySelector(".cs-fond").hidden'), true);
    assert.equal(await focus(o), 'copies-ouvrir');
    // Chaque champ a son nom, et la fenêtre le sien.
    assert.deepEqual(await o.executer(`return [...document.querySelectorAll('.cs-fenetre input')].map(i => i.labels[0].textContent.trim())
      .concat(document.getElementById(document.querySelector('[role=dialog]').getAttribute('aria-labelledby')).textContent)`),
    ['Nouveau mot de passe', 'Le même, une seconde fois', 'Copies de sécurité']);

    await o.cliquer('#copies-ouvrir');
    await o.attendre(async () => (await texte(o, 'cs-protection')).includes('pas chiffrées'), 5000);
    assert.equal(await texte(o, 'cs-liste'), 'Aucune copie sur cet appareil pour l’instant.');
    // Deux mots de passe différents : rien n'est enregistré.
    await o.executer(`document.getElementById('cs-mdp-1').value = arguments[0]; document.getElementById('cs-mdp-2').value = 'autre';
      document.getElementById('cs-mdp-poser').click(); return 1;`, MDP);
    assert.equal(await texte(o, 'cs-etat-mdp'), 'Les deux mots de passe diffèrent : tapez-les de nouveau.');
    assert.equal(secretTool('mdp-copies'), null);
    await o.executer(`document.getElementById('cs-mdp-2').value = arguments[0]; document.getElementById('cs-mdp-poser').click(); return 1;`, MDP);
    await o.attendre(async () => / Copie faite/.test(await texte(o, 'cs-etat-mdp')), 60000);
    assert.equal(await texte(o, 'cs-etat-mdp'), 'Mot de passe enregistré : les copies suivantes seront chiffrées. ' +
      'Aucune copie de sécurité antérieure ne contenait de données en clair. Copie faite sur cet appareil.');
    assert.equal(secretTool('mdp-copies'), MDP);
    assert.equal(await texte(o, 'cs-protection'), 'Les copies sont chiffrées par votre mot de passe.');
    assert.equal(await o.executer('return document.getElementById("cs-mdp-1").value + document.getElementById("cs-mdp-2").value'), '');

    // Le dossier externe, choisi par le sélecteur : une copie part aussitôt, ici et là-bas.
    await o.cliquer('[data-cs="choisir"]');
    await o.attendre(async () => /Copie faite/.test(await texte(o, 'cs-etat-dossier')), 60000);
    assert.equal(await texte(o, 'cs-etat-dossier'), 'Copie faite sur cet appareil et dans le dossier externe.');
    assert.equal(await o.executer('return document.querySelector("#cs-dossier code").textContent'), externe);
    assert.equal(await o.executer('return document.querySelectorAll(".cs-fenetre img").length + String(window.pique)'), '0undefined');

    await o.cliquer('[data-cs="copier"]');
    await o.attendre(async () => /^Copie faite/.test(await texte(o, 'cs-etat-copie')), 60000);
    assert.equal(await texte(o, 'cs-etat-copie'), 'Copie faite sur cet appareil et dans le dossier externe.');
    assert.match(await texte(o, 'cs-derniere'), /^Le \d{1,2}(er)? [a-zéû]+ \d{4} à \d\d:\d\d\.$/);
    assert.equal(await texte(o, 'copies-resume'), 'Dernière copie : l' + (await texte(o, 'cs-derniere')).slice(1));

    // Listée, avec sa taille ; sur le disque, une enveloppe chiffrée, ici comme dans le dossier externe.
    const nom = `ordalis-auto-${jourLocal()}.json`;
    const ici = path.join(o.dossierApp, 'Sauvegardes', nom);
    const lignes = await o.executer('return [...document.querySelectorAll(".cs-table tbody tr")].map(tr => [...tr.cells].map(c => c.textContent))');
    const n = fs.statSync(ici).size;
    const taille = n < 1024 ? `${n} octets` : n < 1048576 ? `${(n / 1024).toFixed(n < 10240 ? 1 : 0).replace('.', ',')} Ko`
      : `${(n / 1048576).toFixed(1).replace('.', ',')} Mo`;
    assert.deepEqual(lignes, [[nom, taille]]);
    for (const f of [ici, path.join(externe, nom)]) {
      const brut = fs.readFileSync(f, 'utf8');
      assert.equal(JSON.parse(brut).format, 'ordalis-sauvegarde-chiffree', f);
      assert.ok(!brut.includes(SECRET), f);
    }
    assert.equal(fs.readFileSync(path.join(externe, 'notes.txt'), 'utf8'), 'à moi');

    // Un nom venu du programme passe par l'échappement : montré en texte, jamais en balisage.
    await o.executer(`window.ordalisDonnees.copies = () => Promise.resolve([{ nom: arguments[0], taille: 5 }]);
      document.querySelector('[data-cs="fermer"]').click(); document.getElementById('copies-ouvrir').click(); return 1;`, PIEGE);
    await o.attendre(async () => (await texte(o, 'cs-liste')).includes('onerror'), 5000);
    assert.equal(await o.executer('return document.querySelector(".cs-nom").textContent'), PIEGE);
    assert.equal(await o.executer('return document.querySelectorAll(".cs-fenetre img").length + String(window.pique)'), '0undefined');

    // La recherche de mise à jour répond par un des dialogues d'ordalisMaj, puis la fenêtre le dit.
    await o.cliquer('[data-cs="maj"]');
    const dialogue = await o.attendre(() => alerte(o), 30000);
    assert.match(dialogue, /^(La recherche de mise à jour a échoué\.|Ordalis est à jour\.|Ordalis \S+ est disponible)/);
    await o._requete('POST', o._s('/alert/dismiss'), {});
    await o.attendre(async () => !/en cours/.test(await texte(o, 'cs-etat-maj')), 10000);
    assert.match(await texte(o, 'cs-etat-maj'), /^(La recherche de mise à jour a échoué|Ordalis )/);

    // Retirer le mot de passe, oublier le dossier : les copies déjà écrites restent.
    await o.cliquer('[data-cs="retirer"]');
    await o.attendre(async () => /^Mot de passe retiré/.test(await texte(o, 'cs-etat-mdp')), 10000);
    assert.equal(secretTool('mdp-copies'), null);
    await o.cliquer('[data-cs="oublier"]');
    await o.attendre(async () => /^Dossier oublié/.test(await texte(o, 'cs-etat-dossier')), 10000);
    assert.equal(await texte(o, 'cs-dossier'), 'Aucun dossier choisi : les copies restent seulement sur cet appareil.');
    assert.ok(fs.existsSync(path.join(externe, nom)));
  } finally {
    await o.arreter();
  }
});
