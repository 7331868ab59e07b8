// Aides des essais de la page Dodevozez dans Chromium : horloge fixe (Europe/Paris), tutoriel déjà
// vu, choix d'une procédure et du jour par l'interface.
'use strict';

// Ouvre quantieme.html<suite> à l'instant `quand` (texte ISO) ; `stockage` est posé avant la page.
async function ouvrirQuantieme(nav, suite = '', { quand = '2026-03-02T10:00:00+01:00', stockage = { quantieme_vu: '1' }, contexte = {} } = {}) {
  const page = await nav.nouvellePage(contexte);
  await page.clock.setFixedTime(new Date(quand));
  await page.addInitScript((s) => {
    if (!/^https?:$/.test(location.protocol)) return;  // about:blank n'a pas de stockage
    if (sessionStorage.getItem('essai-pose')) return;  // une seule fois : les rechargements gardent l'état
    sessionStorage.setItem('essai-pose', '1');
    for (const [k, v] of Object.entries(s)) localStorage.setItem(k, v);
  }, stockage);
  await page.goto(nav.base + 'quantieme.html' + suite);
  await page.waitForFunction(() => !!window.Quantieme && typeof Quantieme.app === 'object' && document.getElementById('situations').children.length > 0);
  return page;
}

// Choisit une procédure par la recherche (son nom exact dans la table) et va au résultat.
async function choisir(page, id) {
  await page.evaluate((i) => Quantieme.choisirProcedure(procedureParId(i)), id);
  await page.click('#bt-voir');
  await page.waitForSelector('#resultat:not([hidden])');
}

// Le jour `cle` choisi dans le calendrier, par un clic (une modification annulable).
async function cliquerJour(page, cleJour) {
  if (await page.locator('#calendrier').isHidden()) await page.click('#bt-date');
  for (let i = 0; i < 24 && !(await page.locator(`#calendrier .jour[data-jour="${cleJour}"]`).count()); i++) {
    const [a, m] = cleJour.split('-').map(Number);
    const mois = await page.evaluate(() => ({ a: Quantieme.cal.mois.getFullYear(), m: Quantieme.cal.mois.getMonth() + 1 }));
    await page.click(a * 12 + m > mois.a * 12 + mois.m ? '.cal-nav[data-pas="1"]' : '.cal-nav[data-pas="-1"]');
  }
  await page.click(`#calendrier .jour[data-jour="${cleJour}"]`);
}

const bulle = (page) => page.locator('#bulle').innerText();

module.exports = { ouvrirQuantieme, choisir, cliquerJour, bulle };
