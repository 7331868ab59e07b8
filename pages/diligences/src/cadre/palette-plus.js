// La palette gagne quatre entrées de pages, glissées à partir de la sixième place ; douze au plus.
// Inscrite par sjAjoutPalette (4-outils).
// Attend : goPage, sjAjoutPalette, sjCadre.
'use strict';
const { _NAV_FOND_PAGE, _NAV_ICONES } = sjCadre;

const _NAV_PAGES_PLUS = [
  ['Relations (Graphe)', 'Réseau interactif', 'graphe', ''],
  ['Prévisionnel', 'Échéances', 'previsionnel', ''],
  ['Prescription', 'Délais', 'prescription', '⏱️'],
  ['Apparence', 'Thème & couleurs', 'settings', ''],
];

sjAjoutPalette(function (items, q) {
  _NAV_PAGES_PLUS.forEach(function (p) {
    if (p[0].toLowerCase().indexOf(q) < 0 && p[1].toLowerCase().indexOf(q) < 0) return;
    const it = { icon: p[3] || _NAV_ICONES.page, title: html`${p[0]}`, sub: html`${p[1]}`, bg: _NAV_FOND_PAGE,
      action: function () { goPage(p[2]); } };
    if (items.length >= 5) items.splice(5, 0, it); else items.push(it);
  });
  return items.slice(0, 12);
});
