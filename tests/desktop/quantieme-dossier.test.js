// Dodevozez dans la fenêtre de bureau : un dossier enregistré par la boîte de dialogue native (la
// réponse vient d'ORDALIS_ESSAI_ENREGISTRER sous --automation), relu sur le disque, puis rouvert ;
// le lien partagé y pointe vers la copie web.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { demarrer } = require('./pilote.js');

const FRAIS = '{\n  "v": 1,\n  "procedure": "ipayer",\n  "depart": "2026-03-02",\n  "heure": "09:00",\n  "dossier": "",\n' +
  '  "distance": 0,\n  "alsace": 0,\n  "carnet": "",\n  "etapes": {},\n  "supprimees": [],\n  "pieces": []\n}';

test('un dossier enregistré par la boîte native, puis rouvert', async (t) => {
  const sortie = fs.mkdtempSync(path.join(os.tmpdir(), 'ordalis-dossiers-'));
  const o = await demarrer({ env: { ORDALIS_ESSAI_ENREGISTRER: sortie } });
  try {
    await o.naviguer('ordalis://localhost/quantieme.html');
    await o.attendre(() => o.executer('return !!window.Quantieme && typeof Quantieme.demarrer === "function" && !!document.getElementById("situations").children.length'), 10000);
    assert.ok(await o.executer('return !!(window.ordalisNatif && window.ordalisNatif.invoke)'), 'pont du shell dans la fenêtre');
    const choisi = await o.executer(`
      localStorage.setItem('quantieme_vu', '1');
      Quantieme.fermerTutoriel(true);
      Quantieme.choisirProcedure(procedureParId('ipayer'));
      Quantieme.mettreDate(new Date(2026, 2, 2));
      Quantieme.voirEcheances();
      return Quantieme.app.procedure.id + '|' + Quantieme.cle(Quantieme.app.depart) + '|' + !!window.ordalisNatif;`);
    assert.equal(choisi, 'ipayer|2026-03-02|true');
    assert.match(await o.executer('return Quantieme.versLien()'), /^https:\/\/ordalis\.github\.io\/Ordalis-Web\/quantieme\.html#z=/);

    const ok = await o.executerAsync('Quantieme.enregistrerDossier().then(arguments[0], (e) => arguments[0]("erreur " + e))');
    assert.equal(ok, true);
    const fichier = path.join(sortie, 'dossier-ipayer.json');
    await o.attendre(() => fs.existsSync(fichier), 10000);
    assert.equal(fs.readFileSync(fichier, 'utf8'), FRAIS);
    assert.equal(await o.executer('return [Quantieme.aDesModifications(), document.getElementById("bulle").textContent].join("|")'),
      "false|Dossier enregistré — rangez le fichier avec l'affaire.");

    // Une nouvelle visite de la page, le fichier rouvert tel qu'il est sur le disque.
    await o.naviguer('ordalis://localhost/quantieme.html');
    await o.attendre(() => o.executer('return !!window.Quantieme && typeof Quantieme.ouvrirFichiers === "function"'), 10000);
    const rouvert = await o.executerAsync(`
      const fin = arguments[arguments.length - 1];
      Quantieme.ouvrirFichiers([new File([arguments[0]], 'dossier-ipayer.json')])
        .then(() => fin([document.getElementById('bulle').textContent, Quantieme.app.procedure.id, Quantieme.cle(Quantieme.app.depart),
          Quantieme.cle(Quantieme.app.echeances[0].date), Quantieme.aDesModifications()].join('|')));`, fs.readFileSync(fichier, 'utf8'));
    assert.equal(rouvert, 'Dossier rouvert.|ipayer|2026-03-02|2026-04-02|false');
  } finally {
    await o.arreter();
    fs.rmSync(sortie, { recursive: true, force: true });
  }
});

// La boîte d'enregistrement refermée sans choisir : aucune sortie ne se dit enregistrée.
test('enregistrement annulé dans la boîte native : aucun fichier annoncé', async () => {
  const o = await demarrer({ env: { ORDALIS_ESSAI_ENREGISTRER: 'annuler' } });
  try {
    await o.naviguer('ordalis://localhost/quantieme.html');
    await o.attendre(() => o.executer('return !!window.Quantieme && typeof Quantieme.demarrer === "function" && !!document.getElementById("situations").children.length'), 10000);
    await o.executer(`
      localStorage.setItem('quantieme_vu', '1');
      Quantieme.fermerTutoriel(true);
      Quantieme.choisirProcedure(procedureParId('ipayer'));
      Quantieme.mettreDate(new Date(2026, 2, 2));
      Quantieme.voirEcheances();
      Quantieme.app.dossier = 'Alpha';
      Quantieme.basculerPortefeuille();
      Quantieme.app.vue.horizon = 0;`);
    for (const sortie of ['exporterCSVDossier', 'exporterICSDirect', 'csvAgenda', 'enregistrerAgenda', 'enregistrerDossier']) {
      const issue = await o.executerAsync(`
        const fin = arguments[arguments.length - 1];
        document.getElementById('bulle').textContent = '';
        Quantieme[arguments[0]]();
        window.ordalisSortie.then((ok) => setTimeout(() => fin([ok, document.getElementById('bulle').textContent].join('|')), 100));`, sortie);
      assert.equal(issue, 'false|', sortie);
    }
  } finally {
    await o.arreter();
  }
});
