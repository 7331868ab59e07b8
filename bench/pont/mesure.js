// La mesure commune aux deux programmes du banc du pont : `appeler(corps)` fait un aller-retour et
// rend une promesse. Pour chaque cas, des tours d'échauffement puis `tours` mesurés l'un après
// l'autre ; rend la durée moyenne d'un tour en millisecondes (l'horloge des pages WebKit est à la
// milliseconde près : une médiane de tours courts ne dirait rien). Chargé tel quel dans la page de
// la référence et dans Ordalis.
async function mesurerPont(appeler, tours) {
  const dix = new Uint8Array(10 * 1024 * 1024);
  for (let i = 0; i < dix.length; i++) dix[i] = i * 7;
  const cas = [['vide', null, tours.vide], ['dix_mo', dix, tours.dixMo]];
  const resultats = {};
  for (const [nom, corps, n] of cas) {
    for (let i = 0; i < 3; i++) await appeler(corps);
    const debut = performance.now();
    for (let i = 0; i < n; i++) await appeler(corps);
    resultats[nom] = (performance.now() - debut) / n;
  }
  return resultats;
}
