// agenda-ics.js — l'écriture commune des fichiers d'agenda iCalendar (RFC 5545) de Dodevozez et de
// Zezevovovo : valeurs TEXT échappées, événements d'un jour ou à l'heure avec leur rappel, lignes
// pliées à 75 octets UTF-8, CR LF partout. Ce qui diffère d'un outil à l'autre (BOM, catégories,
// classe, forme des UID) est donné en option par l'appelant. Rien ici ne lit l'horloge ni la page.
// Publie : agendaIcs (déclaration de premier niveau, partagée par les scripts de la page).
const agendaIcs = (function () {
  'use strict';

  const PROTEGES = { '\\': '\\\\', ';': '\\;', ',': '\\,', '\r\n': '\\n', '\n': '\\n', '\r': '\\n' };
  const A_PROTEGER = /\r\n|[\\;,\n\r]|[\u0000-\u0008\u000b-\u001f\u007f]/g;

  // Valeur TEXT : antislash, point-virgule et virgule protégés ; tout saut de ligne (CR LF, LF, ou CR
  // seul, qui sinon terminerait la ligne de contenu) devient « \n » ; les autres caractères de contrôle
  // rendraient la ligne invalide et sont retirés.
  function echapper(v) {
    const t = v === undefined || v === null ? '' : String(v);
    A_PROTEGER.lastIndex = 0;
    if (!A_PROTEGER.test(t)) return t;
    A_PROTEGER.lastIndex = 0;
    return t.replace(A_PROTEGER, (c) => PROTEGES[c] || '');
  }

  // Pliage : morceaux d'au plus 75 octets UTF-8 (74 après le premier, qui reçoit une espace devant),
  // jamais au milieu d'un caractère.
  function plier(ligne) {
    // Une ligne qui tient sûrement en 75 octets (le cas courant) passe sans être parcourue.
    if (ligne.length <= 25) return ligne;
    let total = 0;
    for (let k = 0; k < ligne.length && total <= 75; k++) {
      const c = ligne.charCodeAt(k);
      total += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;  // une paire de substitution compte 6 : trop, jamais trop peu
    }
    if (total <= 75) return ligne;
    const morceaux = [];
    let debut = 0, octets = 0, limite = 75;
    for (let k = 0; k < ligne.length;) {
      const c = ligne.charCodeAt(k);
      let n = 3, largeur = 1;  // octets UTF-8 du caractère, unités UTF-16 qu'il occupe
      if (c < 0x80) n = 1;
      else if (c < 0x800) n = 2;
      else if (c >= 0xd800 && c <= 0xdbff && (ligne.charCodeAt(k + 1) & 0xfc00) === 0xdc00) { n = 4; largeur = 2; }
      if (octets + n > limite) {
        morceaux.push(ligne.slice(debut, k));
        debut = k; octets = 0; limite = 74;
      }
      octets += n; k += largeur;
    }
    morceaux.push(ligne.slice(debut));
    return morceaux.join('\r\n ');
  }

  const deux = (n) => (n < 10 ? '0' : '') + n;
  // AAAAMMJJ du jour local de d.
  const jour = (d) => d.getFullYear() + deux(d.getMonth() + 1) + deux(d.getDate());
  // AAAAMMJJTHHMM00, heure locale flottante.
  const heure = (d) => jour(d) + 'T' + deux(d.getHours()) + deux(d.getMinutes()) + '00';
  // AAAAMMJJTHHMMSSZ en temps universel (DTSTAMP).
  const instant = (d) => d.getUTCFullYear() + deux(d.getUTCMonth() + 1) + deux(d.getUTCDate()) + 'T' +
    deux(d.getUTCHours()) + deux(d.getUTCMinutes()) + deux(d.getUTCSeconds()) + 'Z';

  // Un VEVENT, valeurs non échappées, rendu en texte (lignes pliées, chacune suivie de CR LF) :
  //   { uid, stamp (déjà formé), debut, fin (AAAAMMJJ ou AAAAMMJJTHHMMSS), jourEntier,
  //     resume, description, categories (absente : pas de ligne), classe (idem),
  //     rappel: { description, declencheur } }.
  // Le rappel qui reprend le résumé n'est échappé qu'une fois. Un texte par événement plutôt
  // qu'une ligne par propriété : des milliers d'événements se joignent d'un coup.
  function evenement(e) {
    const resume = echapper(e.resume);
    const valeur = e.jourEntier ? ';VALUE=DATE:' : ':';
    const rappel = e.rappel.description === e.resume ? resume : echapper(e.rappel.description);
    return 'BEGIN:VEVENT\r\n' + plier('UID:' + e.uid) + '\r\n' + plier('DTSTAMP:' + e.stamp) + '\r\n' +
      plier('DTSTART' + valeur + e.debut) + '\r\n' + plier('DTEND' + valeur + e.fin) + '\r\n' +
      plier('SUMMARY:' + resume) + '\r\n' + plier('DESCRIPTION:' + echapper(e.description)) + '\r\n' +
      (e.categories !== undefined ? plier('CATEGORIES:' + echapper(e.categories)) + '\r\n' : '') +
      'TRANSP:TRANSPARENT\r\n' + (e.classe !== undefined ? plier('CLASS:' + e.classe) + '\r\n' : '') +
      'BEGIN:VALARM\r\nACTION:DISPLAY\r\n' + plier('DESCRIPTION:' + rappel) + '\r\n' +
      plier('TRIGGER:' + e.rappel.declencheur) + '\r\nEND:VALARM\r\nEND:VEVENT\r\n';
  }

  // Le fichier : en-tête { prodid, nom (X-WR-CALNAME) }, textes des événements (evenement), fin ;
  // options.bom met une marque d'ordre d'octets devant.
  function fichier(entete, evenements, options = {}) {
    const tete = ['BEGIN:VCALENDAR', 'VERSION:2.0', 'PRODID:' + entete.prodid, 'CALSCALE:GREGORIAN', 'METHOD:PUBLISH',
      'X-WR-CALNAME:' + echapper(entete.nom)];
    return (options.bom ? '\uFEFF' : '') + tete.map(plier).join('\r\n') + '\r\n' + evenements.join('') + 'END:VCALENDAR\r\n';
  }

  return Object.freeze({ echapper, plier, jour, heure, instant, evenement, fichier });
})();
