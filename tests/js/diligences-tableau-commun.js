// Chargement des scripts de Zezevovovo pour les essais du tableau de bord : les services partagés
// que la page n'a pas encore reçus de leurs parties reçoivent une doublure fidèle à leur règle.
'use strict';
const { chargerDiligences } = require('./diligences-charger');

function pageTableau(options) {
  const w = chargerDiligences(options);
  // Clé de comparaison : sans accents, tirets en espaces, espaces réduites, minuscules.
  if (typeof w.sjKey !== 'function') {
    w.sjKey = (v) => String(v == null ? '' : v).normalize('NFD').replace(/[\u0300-\u036f]/g, '')
      .replace(/[-\u2010-\u2015]/g, ' ').replace(/\s+/g, ' ').trim().toLowerCase();
  }
  return w;
}

module.exports = { pageTableau };
