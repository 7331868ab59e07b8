// Les fichiers de Dodevozez dans Chromium, la coquille de bureau imitée : chaque clic sur un lien de
// téléchargement laisse window.ordalisSortie, qui dit si l'utilisateur a enregistré ou annulé. Un
// fichier n'est annoncé (ni marqué enregistré) qu'une fois écrit ; l'agenda vide ne donne pas de CSV.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { ouvrirNavigateur } = require('./navigateur.js');
const { ouvrirQuantieme } = require('./quantieme-commun.js');

let nav;
test.before(async () => { nav = await ouvrirNavigateur(); });
test.after(async () => { await nav.fermer(); });

// Comme la coquille : le clic d'un lien de téléchargement n'ouvre rien et pose la promesse de l'issue,
// que l'essai règle par window.issueEnregistrement.
async function coquilleImitee(page) {
  await page.addInitScript(() => {
    window.fichiersProposes = [];
    const clic = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function (...args) {
      if (!this.hasAttribute('download') || !/^(blob:|data:)/.test(this.href)) return clic.apply(this, args);
      window.fichiersProposes.push(this.download);
      window.ordalisSortie = Promise.resolve(window.issueEnregistrement);
      return undefined;
    };
  });
}

const QUAND = '2026-06-01T10:00:00+02:00';
const ETAT = { v: 1, procedure: 'ipayer', depart: '2026-05-10', heure: '09:00', dossier: 'Alpha', distance: 0, alsace: 0, carnet: '', etapes: {}, supprimees: [], pieces: [] };

// Chaque sortie : ce qui la déclenche, le nom du fichier proposé et le message qui l'annonce.
const SORTIES = [
  ['agenda .ics du dossier', (p) => p.click('#hero [data-action="ics"]'), /^alpha-.*\.ics$/, /^Fichier « alpha-.*\.ics » créé : 2 échéances\./],
  ['CSV du dossier', async (p) => { await p.click('#bt-menu'); await p.click('[data-fn="exporterCSVDossier"]'); }, /^alpha-echeances-2026-06-01\.csv$/, /^Fichier CSV enregistré/],
  ['fichier du dossier', async (p) => { await p.click('#bt-menu'); await p.click('[data-fn="enregistrerDossier"]'); }, /\.json$/, /^Dossier enregistré/],
  ['CSV de « Mes affaires »', async (p) => { await p.evaluate(() => Quantieme.montrerEcran('agenda')); await p.click('[data-ag="csv"]'); }, /^agenda-2026-06-01\.csv$/, /^1 échéance exportée en CSV\.$/],
  ['fichier de « Mes affaires »', async (p) => { await p.evaluate(() => Quantieme.montrerEcran('agenda')); await p.click('[data-ag="enregistrer"]'); }, /^agenda-2026-06-01\.json$/, /^1 dossier enregistré/],
];

test('un enregistrement annulé n’annonce rien ; un fichier écrit est annoncé', async () => {
  const hash = '#d=' + Buffer.from(JSON.stringify(ETAT)).toString('base64url');
  for (const issue of [false, true]) {
    for (const [nom, declencher, fichier, message] of SORTIES) {
      const page = await ouvrirQuantieme(nav, hash, { quand: QUAND });
      await coquilleImitee(page);
      await page.reload();
      await page.waitForSelector('#resultat:not([hidden])');
      await page.evaluate((i) => { window.issueEnregistrement = i; Quantieme.basculerPortefeuille(); }, issue);
      const modifieAvant = await page.evaluate(() => Quantieme.aDesModifications());
      await page.evaluate(() => { document.getElementById('bulle').textContent = ''; });
      await declencher(page);
      await page.waitForFunction(() => window.fichiersProposes.length === 1);
      assert.match(await page.evaluate(() => window.fichiersProposes[0]), fichier, nom);
      // L'issue réglée, puis une tâche : ce que la page en fait (annonce, marque) a joué.
      await page.evaluate(() => window.ordalisSortie.then(() => new Promise((r) => setTimeout(r, 0))));
      const dit = await page.locator('#bulle').textContent();
      if (issue) assert.match(dit, message, nom);
      else {
        assert.equal(dit, '', `${nom} : rien n’est annoncé après une annulation`);
        assert.equal(await page.evaluate(() => Quantieme.aDesModifications()), modifieAvant, `${nom} : rien n’est marqué enregistré`);
        if (nom.includes('.ics')) assert.equal(await page.locator('#hero [data-action="ics"]').textContent(), 'Ajouter ces dates à mon agenda');
      }
      assert.deepEqual(page.erreurs || [], []);
      await page.context().close();
    }
  }
});

test('« Mes affaires » sans échéance dans la vue : pas de fichier vide, et le moyen de voir les autres', async () => {
  // Départ le 10 mai : l'opposition (10 juin) est dans la fenêtre de 30 jours ; un départ en juin la
  // repousse au-delà, et la vue par défaut est vide alors que le dossier a ses échéances.
  const hash = '#d=' + Buffer.from(JSON.stringify({ ...ETAT, depart: '2026-06-01' })).toString('base64url');
  const page = await ouvrirQuantieme(nav, hash, { quand: QUAND });
  await coquilleImitee(page);
  await page.reload();
  await page.waitForSelector('#resultat:not([hidden])');
  await page.evaluate(() => { window.issueEnregistrement = true; Quantieme.basculerPortefeuille(); Quantieme.montrerEcran('agenda'); });
  assert.equal(await page.locator('.ag-compte').innerText(), '1 dossier · 0 échéance');
  await page.click('[data-ag="csv"]');
  assert.match(await page.locator('#bulle').textContent(), /^Aucune échéance dans la vue : choisissez « Tout »/);
  assert.deepEqual(await page.evaluate(() => window.fichiersProposes), []);
  await page.click('[data-horizon="0"]');
  await page.click('[data-ag="csv"]');
  await page.waitForFunction(() => window.fichiersProposes.length === 1);
  await page.waitForFunction(() => document.getElementById('bulle').textContent === '2 échéances exportées en CSV.');
  await page.context().close();
});
