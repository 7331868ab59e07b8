// pages/quantieme/calendrier.js — le calendrier de procédure : jours fériés (métropole et
// Alsace-Moselle), week-end, ajout d'un délai dans chacune des sept unités, report au premier
// jour ouvrable (art. 642 CPC), date de départ proposée, clés de jour et textes de date.
// Publie (dans window.Quantieme) : MOIS, MOIS_COURT, JOURS, BORNES_DELAI, bornerDelai,
// dimanchePaques, joursFeries, estFerie, estChome, reporter, dernierJourAvant, avancerSignifiable,
// ajouterDelai, jourParDefaut, joursJusque, cle, jourDeCle, deuxChiffres, minuit, texteDate, texteHeure,
// moisCourt, dateCourte, dateLongue. N'attend rien. Ne touche ni au DOM ni au stockage ;
// « aujourd'hui » est un argument.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const MOIS = ['janvier', 'février', 'mars', 'avril', 'mai', 'juin', 'juillet', 'août', 'septembre',
    'octobre', 'novembre', 'décembre'];
  const MOIS_COURT = ['janv', 'févr', 'mars', 'avril', 'mai', 'juin', 'juil', 'août', 'sept', 'oct',
    'nov', 'déc'];
  const JOURS = ['dimanche', 'lundi', 'mardi', 'mercredi', 'jeudi', 'vendredi', 'samedi'];

  // Plus grand délai accepté par unité : cent ans de chaque unité. Les délais venus d'un fichier
  // de dossier ou d'un lien sont bornés ici, sans quoi une marche de jours ouvrés sur des millions
  // de jours figerait la page et un grand nombre de jours donnerait une date invalide.
  const BORNES_DELAI = {
    heures: 100 * 366 * 24,
    jours: 100 * 366,
    semaines: 100 * 53,
    joursOuvres: 100 * 262,
    joursOuvrables: 100 * 314,
    mois: 100 * 12,
    ans: 100,
  };
  const BORNE_DELAI_INCONNUE = 100 * 366;

  // Le délai en nombre entier (vers zéro), borné selon l'unité ; ce qui n'est pas un nombre vaut 0.
  function bornerDelai(nombre, unite) {
    const n = typeof nombre === 'number' ? nombre : Number(nombre);
    if (!Number.isFinite(n)) return 0;
    const max = Object.prototype.hasOwnProperty.call(BORNES_DELAI, unite)
      ? BORNES_DELAI[unite] : BORNE_DELAI_INCONNUE;
    const entier = Math.trunc(n);
    return entier > max ? max : entier < -max ? -max : entier + 0;  // + 0 : jamais -0
  }

  function deuxChiffres(n) {
    return n < 10 && n >= 0 ? '0' + n : String(n);
  }

  // Un jour local, années 0 à 99 comprises (le constructeur de Date les lirait 1900 à 1999).
  function jourLocal(an, mois0, jour, heure = 0, minute = 0) {
    const d = new Date(2000, 0, 1, heure, minute, 0, 0);
    d.setFullYear(an, mois0, jour);
    return d;
  }

  const JOURS_DU_MOIS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

  function joursDansMois(an, mois0) {
    const bissextile = (an % 4 === 0 && an % 100 !== 0) || an % 400 === 0;
    return mois0 === 1 && bissextile ? 29 : JOURS_DU_MOIS[mois0];
  }

  function cle(d) {
    const an = d.getFullYear();
    return (an < 1000 && an >= 0 ? String(an).padStart(4, '0') : String(an)) + '-' +
      deuxChiffres(d.getMonth() + 1) + '-' + deuxChiffres(d.getDate());
  }

  // Une clé de jour AAAA-MM-JJ lue en date locale à l'heure donnée ; null si elle ne désigne pas
  // un jour réel. Jamais new Date("AAAA-MM-JJ"), qui lit la clé en UTC.
  function jourDeCle(texte, heure = 0, minute = 0) {
    if (typeof texte !== 'string') return null;
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(texte);
    if (!m) return null;
    const an = Number(m[1]), mois = Number(m[2]), jour = Number(m[3]);
    if (mois < 1 || mois > 12 || jour < 1 || jour > joursDansMois(an, mois - 1)) return null;
    return jourLocal(an, mois - 1, jour, heure, minute);
  }

  function minuit(d) {
    const m = new Date(d.getTime());
    m.setHours(0, 0, 0, 0);
    return m;
  }

  // Algorithme grégorien anonyme (Meeus/Jones/Butcher), en arithmétique entière.
  function dimanchePaques(an) {
    const a = an % 19, b = Math.floor(an / 100), c = an % 100;
    const d = Math.floor(b / 4), e = b % 4;
    const f = Math.floor((b + 8) / 25), g = Math.floor((b - f + 1) / 3);
    const h = (19 * a + b - d - g + 15) % 30;
    const i = Math.floor(c / 4), k = c % 4;
    const l = (32 + 2 * e + 2 * i - h - k) % 7;
    const m = Math.floor((a + 11 * h + 22 * l) / 451);
    const mois = Math.floor((h + l - 7 * m + 114) / 31);
    const jour = ((h + l - 7 * m + 114) % 31) + 1;
    return jourLocal(an, mois - 1, jour);
  }

  // Cache des tables de fériés, par année et régime (« 2026 », « 2026|AM ») : noms par clé de
  // jour, et à côté les mêmes jours en nombres AAAAMMJJ pour le test d'appartenance, appelé jour
  // après jour par les marches de jours ouvrés et le report.
  const feriesNoms = new Map();
  const feriesNombres = new Map();

  function nombreJour(d) {
    return d.getFullYear() * 10000 + (d.getMonth() + 1) * 100 + d.getDate();
  }

  function cleCacheFeries(an, alsace) {
    return String(an) + (alsace ? '|AM' : '');
  }

  function construireFeries(an, alsace) {
    const paques = dimanchePaques(an);
    const noms = new Map();
    const nombres = new Set();
    const entrer = (d, nom) => { noms.set(cle(d), nom); nombres.add(nombreJour(d)); };
    const mobile = (decalage) => {  // sur une copie de Pâques : l'heure reste minuit
      const d = new Date(paques.getTime());
      d.setDate(d.getDate() + decalage);
      return d;
    };
    entrer(jourLocal(an, 0, 1), "Jour de l'an");
    entrer(mobile(1), 'Lundi de Pâques');
    entrer(jourLocal(an, 4, 1), 'Fête du Travail');
    entrer(jourLocal(an, 4, 8), 'Victoire 1945');
    entrer(mobile(39), 'Ascension');
    entrer(mobile(50), 'Lundi de Pentecôte');
    entrer(jourLocal(an, 6, 14), 'Fête nationale');
    entrer(jourLocal(an, 7, 15), 'Assomption');
    entrer(jourLocal(an, 10, 1), 'Toussaint');
    entrer(jourLocal(an, 10, 11), 'Armistice 1918');
    entrer(jourLocal(an, 11, 25), 'Noël');
    if (alsace) {
      entrer(mobile(-2), 'Vendredi saint');
      entrer(jourLocal(an, 11, 26), 'Saint-Étienne');
    }
    const k = cleCacheFeries(an, alsace);
    feriesNoms.set(k, noms);
    feriesNombres.set(k, nombres);
  }

  // La table des fériés de l'année et du régime (clé de jour → nom), construite une fois. Le
  // résultat est partagé : l'appelant ne le modifie pas.
  function joursFeries(an, alsace) {
    const k = cleCacheFeries(an, !!alsace);
    if (!feriesNoms.has(k)) construireFeries(an, !!alsace);
    return feriesNoms.get(k);
  }

  function estFerie(d, alsace) {
    const an = d.getFullYear();
    const k = cleCacheFeries(an, !!alsace);
    let nombres = feriesNombres.get(k);
    if (!nombres) { construireFeries(an, !!alsace); nombres = feriesNombres.get(k); }
    return nombres.has(nombreJour(d));
  }

  function estChome(d, alsace) {
    const j = d.getDay();
    return j === 0 || j === 6 || estFerie(d, alsace);
  }

  // Report de l'art. 642 CPC : au premier jour ouvrable, heure gardée. Jamais plus de quatre jours
  // chômés de suite en France ; la borne de 12 ne fait que garantir la fin de la boucle.
  function reporter(d, alsace) {
    const r = new Date(d.getTime());
    for (let n = 0; n < 12 && estChome(r, alsace); n++) r.setDate(r.getDate() + 1);
    return r;
  }

  // Le dernier jour J tel que J + `nombre` mois tombe au plus tard le jour de `d` : le dernier jour
  // utile d'un acte à faire « au moins N mois avant ». Un terme au dernier jour de son mois répond au
  // dernier jour du mois d'arrivée (bail finissant le 30 septembre : congé jusqu'au 31 mars inclus).
  function dernierJourAvant(d, nombre) {
    const r = new Date(d.getTime());
    const n = Math.abs(bornerDelai(nombre, 'mois'));
    const finDeMois = d.getDate() === joursDansMois(d.getFullYear(), d.getMonth());
    ajouterMois(r, -n);
    if (finDeMois) r.setDate(joursDansMois(r.getFullYear(), r.getMonth()));
    return r;
  }

  // Aucun acte ne se signifie un dimanche ni un jour férié sans permission du juge (art. 664 CPC) :
  // recule au jour qui précède où il se peut (le samedi le peut). Au plus 12 jours, comme le report.
  function avancerSignifiable(d, alsace) {
    const r = new Date(d.getTime());
    for (let n = 0; n < 12 && (r.getDay() === 0 || estFerie(r, alsace)); n++) r.setDate(r.getDate() - 1);
    return r;
  }

  // Marche jour par jour dans le sens du signe ; ne compte que les jours travaillés de l'unité.
  function marcherJours(d, nombre, alsace, samediCompte) {
    const sens = nombre < 0 ? -1 : 1;
    let reste = Math.abs(nombre);
    while (reste > 0) {
      d.setDate(d.getDate() + sens);
      const j = d.getDay();
      if (j !== 0 && (samediCompte || j !== 6) && !estFerie(d, alsace)) reste--;
    }
    return d;
  }

  // Règle du quantième (art. 641 CPC) : même jour du mois, ramené au dernier jour d'un mois plus court.
  function ajouterMois(d, nombre) {
    // Un seul passage par l'heure locale : chaque setter de Date en refait la conversion.
    const mois = d.getMonth() + nombre;
    const an = d.getFullYear() + Math.floor(mois / 12);
    const mois0 = ((mois % 12) + 12) % 12;
    d.setFullYear(an, mois0, Math.min(d.getDate(), joursDansMois(an, mois0)));
    return d;
  }

  // Une nouvelle date, `nombre` unités après `date` (avant si négatif). Une unité inconnue ou une
  // date invalide rend une copie inchangée ; le nombre est borné par bornerDelai.
  function ajouterDelai(date, nombre, unite, alsace) {
    const r = new Date(date.getTime());
    if (Number.isNaN(r.getTime())) return r;
    const n = bornerDelai(nombre, unite);
    switch (unite) {
      // Heures écoulées : au changement d'heure, l'heure affichée glisse d'une heure.
      case 'heures': return new Date(r.getTime() + n * 3600000);
      case 'jours': r.setDate(r.getDate() + n); return r;
      case 'semaines': r.setDate(r.getDate() + 7 * n); return r;
      case 'joursOuvres': return marcherJours(r, n, alsace, false);
      case 'joursOuvrables': return marcherJours(r, n, alsace, true);
      case 'mois': return ajouterMois(r, n);
      case 'ans': return ajouterMois(r, 12 * n);
      default: return r;
    }
  }

  // La date de départ proposée : aujourd'hui à minuit, ou le dernier jour ouvré avant (fériés de
  // métropole seulement, quel que soit le régime du dossier).
  function jourParDefaut(maintenant = new Date()) {
    const d = minuit(maintenant);
    for (let n = 0; n < 10 && estChome(d, false); n++) d.setDate(d.getDate() - 1);
    return d;
  }

  // Jours entiers de minuit aujourd'hui à minuit de `d` ; arrondi, car un jour de changement
  // d'heure dure 23 ou 25 heures.
  function joursJusque(d, maintenant = new Date()) {
    return Math.round((minuit(d).getTime() - minuit(maintenant).getTime()) / 86400000);
  }

  function moisCourt(d) {
    const m = d.getMonth();
    return MOIS_COURT[m].length < MOIS[m].length ? MOIS_COURT[m] + '.' : MOIS_COURT[m];
  }

  // « lun. 02 nov. 2026 »
  function texteDate(d) {
    return JOURS[d.getDay()].slice(0, 3) + '. ' + deuxChiffres(d.getDate()) + ' ' + moisCourt(d) +
      ' ' + d.getFullYear();
  }

  // « 09 h 00 »
  function texteHeure(d) {
    return deuxChiffres(d.getHours()) + ' h ' + deuxChiffres(d.getMinutes());
  }

  // « 2 févr. 2027 »
  function dateCourte(d) {
    return d.getDate() + ' ' + moisCourt(d) + ' ' + d.getFullYear();
  }

  // « Lundi 2 novembre 2026 », suivi de « à 14 h 00 » quand `avecHeure` : une table de noms plutôt
  // que la locale, pour un texte identique dans toutes les vues web et sous Node. Seules les dates
  // comptées en heures portent une heure : un délai en jours finit à minuit (art. 642 al. 1 CPC).
  function dateLongue(d, avecHeure) {
    const texte = JOURS[d.getDay()] + ' ' + d.getDate() + ' ' + MOIS[d.getMonth()] + ' ' +
      d.getFullYear();
    return texte.charAt(0).toUpperCase() + texte.slice(1) + (avecHeure ? ' à ' + texteHeure(d) : '');
  }

  Object.assign(Q, {
    MOIS, MOIS_COURT, JOURS, BORNES_DELAI, bornerDelai, dimanchePaques, joursFeries, estFerie,
    estChome, reporter, dernierJourAvant, avancerSignifiable, ajouterDelai, jourParDefaut, joursJusque, cle, jourDeCle,
    deuxChiffres,
    minuit, texteDate, texteHeure, moisCourt, dateCourte, dateLongue,
  });
})(typeof window !== 'undefined' ? window : globalThis);
