// pages/quantieme/exports.js — les textes qui sortent un dossier de Dodevozez : le fichier
// iCalendar pour l'agenda de l'utilisateur, les tableaux CSV (dossier et agenda), la note Markdown et
// la liste des pièces. Rien ici ne télécharge ni ne copie : on rend des textes et des noms de fichier.
// Publie (dans window.Quantieme) : BOM, echapperICS, plierICS, genreICS, etapesICS, texteICS,
// nomFichierICS, champCSV, texteCSV, ENTETE_CSV, lignesCSVDossier, lignesCSVAgenda,
// nomFichierCSVDossier, nomFichierCSVAgenda, texteMarkdown, texteListePieces, slugNom, uidICS.
// Attend : agenda-ics.js (agendaIcs), ecriture-csv.js (ecritureCsv), calendrier.js (texteDate, texteHeure,
// joursJusque, cle, deuxChiffres, jourDeCle, JOURS),
// moteur.js (limiteEtape, articleReport, RE_PLANCHER_LIBELLE), points.js (enAttenteDuCas), DEFAUTS
// de la table ; tous lus à l'appel. Le dossier est un argument {procedure, depart, echeances, dossier,
// carnet, piecesCochees ou pieces, reponses}, par défaut Quantieme.app ; « maintenant » aussi (par défaut
// l'horloge).
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const BOM = '\uFEFF';
  const MOINS = '\u2212';
  const CALCUL_INDICATIF = 'Calcul indicatif — à vérifier au regard des textes et des actes du dossier.';
  const ENTETE_CSV = ['Date', 'Jour', 'Dossier', 'Procédure', 'Étape', 'Fondement', 'Nature', 'Pièces', 'Statut'];

  const ctx = (d) => d || Q.app || {};
  const texte = (v) => (typeof v === 'string' ? v : '');
  const nomDe = (d) => texte(ctx(d).dossier).trim();

  // Les coches de pièces (« id|rang ») : piecesCochees pour le dossier ouvert, pieces pour un dossier
  // de l'agenda.
  function coches(d) {
    const a = ctx(d);
    const s = a.piecesCochees || a.pieces;
    return s && typeof s.has === 'function' ? s : new Set();
  }

  // « Affaire Été 2 » → « affaire-t-2- » ; sans nom, le texte vide.
  function slugNom(nom) {
    const n = texte(nom).trim();
    return n ? n.replace(/[^A-Za-z0-9_-]+/g, '-').toLowerCase() + '-' : '';
  }

  // ---- iCalendar ----

  // L'échappement et le pliage sont ceux de l'écriture commune (agenda-ics.js), partagée avec
  // Zezevovovo : un retour chariot venu d'une note reçue devient « \n », les caractères de contrôle
  // qui rendraient la ligne invalide sont retirés, les lignes longues pliées à 75 octets UTF-8.
  const echapperICS = (t) => agendaIcs.echapper(texte(t));
  const plierICS = (ligne) => agendaIcs.plier(ligne);

  // Le genre d'une étape pour l'agenda : étiquette du titre et phrase de la description.
  function genreICS(e) {
    if (Q.limiteEtape(e)) return { etiquette: '[Délai] ', phrase: 'Délai impératif.' };
    if (e.charge || e._autre) {
      return { etiquette: '[À surveiller] ', phrase: "Délai d'un autre intervenant, à surveiller." };
    }
    if (e.plancher || Q.RE_PLANCHER_LIBELLE.test(texte(e.libelle))) {
      return { etiquette: '[Pas avant] ', phrase: 'Pas avant cette date.' };
    }
    return { etiquette: '[Repère] ', phrase: 'Repère indicatif à confirmer.' };
  }

  // Les échéances qui partent vers l'agenda : cochées « Exporter » et qui n'attendent pas une réponse.
  function etapesICS(d) {
    const a = ctx(d);
    return (a.echeances || []).filter((x) => x.etape.exporte !== false &&
      !Q.enAttenteDuCas({ etape: x.etape }, a));
  }

  const jourICS = (d) => agendaIcs.jour(d);
  const heureICS = (d) => agendaIcs.heure(d);

  function prefixeICS(d) {
    const nom = nomDe(d);
    return nom ? nom.replace(/[,;\\]/g, '') + ' — ' : '';
  }

  function descriptionICS(x, a, genre) {
    const e = x.etape;
    const pieces = (e.pieces || []).filter((p) => texte(p) !== '');
    const lignes = [
      a.procedure.nom,
      'Déclencheur : ' + a.procedure.declencheur + ' — ' + Q.texteDate(a.depart),
      e.texte ? 'Fondement : ' + e.texte : '',
      e.note ? 'Note : ' + e.note : '',
      pieces.length ? 'Pièces et diligences :\n' + pieces.map((p) => '  - ' + p).join('\n') : '',
      x.reporte ? 'Échéance reportée au premier jour ouvrable (' + Q.articleReport(e) + ').' : '',
      genre.phrase,
      CALCUL_INDICATIF,
    ];
    return lignes.filter((l) => l).join('\n');
  }

  // Empreinte courte d'un texte (FNV-1a 32 bits), en hexadécimal : deux noms que le nettoyage de l'UID
  // confondrait gardent des UID distincts.
  function empreinteCourte(t) {
    let h = 0x811c9dc5;
    for (const c of String(t)) {
      h ^= c.codePointAt(0);
      h = Math.imul(h, 0x01000193) >>> 0;
    }
    return h.toString(16).padStart(8, '0');
  }

  // L'UID d'un événement ne dépend que du dossier (sa procédure et son nom, sans casse, comme dans
  // l'agenda ; sans nom, sa date de départ) et de l'étape : réimporté après un changement de date, le
  // fichier met l'événement à jour au lieu d'en ajouter un second. Même forme que les UID de Zezevovovo.
  function uidICS(d, etape) {
    const a = ctx(d);
    const nom = nomDe(a).toLowerCase();
    const identite = a.procedure.id + '-' + (nom ? slugNom(nom) + empreinteCourte(nom) : 'sans-nom-' + jourICS(a.depart));
    return (identite + '-' + etape.id).replace(/[^A-Za-z0-9_.-]/g, '_') + '@quantieme';
  }

  // Le fichier .ics du dossier : { texte (BOM compris), nombre } ; null quand aucune échéance ne part.
  function texteICS(d, maintenant = new Date()) {
    const a = ctx(d);
    const etapes = etapesICS(a);
    if (!etapes.length) return null;
    const prefixe = prefixeICS(a);
    const defauts = typeof DEFAUTS !== 'undefined' ? DEFAUTS : {};
    const rappelJours = defauts.rappelICS || '-P7D';
    const stamp = agendaIcs.instant(maintenant);
    const evenements = etapes.map((x) => {
      const e = x.etape;
      const genre = genreICS(e);
      const enHeures = e.unite === 'heures';
      const lendemain = new Date(x.date.getFullYear(), x.date.getMonth(), x.date.getDate() + 1);
      return agendaIcs.evenement({
        uid: uidICS(a, e), stamp, jourEntier: !enHeures,
        debut: enHeures ? heureICS(x.date) : jourICS(x.date),
        fin: enHeures ? heureICS(new Date(x.date.getTime() + 3600000)) : jourICS(lendemain),
        resume: prefixe + genre.etiquette + e.libelle, description: descriptionICS(x, a, genre),
        categories: texte(a.procedure.matiere), classe: 'PRIVATE',
        rappel: { description: 'Échéance : ' + e.libelle, declencheur: enHeures ? '-PT2H' : rappelJours },
      });
    });
    const nom = prefixe ? prefixe + 'délais' : 'Dodevozez — ' + a.procedure.nom;
    return { texte: agendaIcs.fichier({ prodid: '-//Riveroded//Delais de procedure//FR', nom }, evenements, { bom: true }), nombre: etapes.length };
  }

  function nomFichierICS(d) {
    const a = ctx(d);
    return slugNom(a.dossier) + 'quantieme-' + a.procedure.id + '-' + jourICS(a.depart) + '.ics';
  }

  // ---- CSV ----

  // L'écriture commune (ecriture-csv.js) : guillemets seulement au besoin, toute cellule qui ressemble
  // à une formule gardée (nombres compris), BOM en tête, CRLF entre les enregistrements et pas après
  // le dernier.
  const CSV = Object.freeze({ separateur: ';', finDeLigne: '\r\n', bom: true, guillemets: 'besoin' });
  const champCSV = (v) => ecritureCsv.cellule(v, CSV);
  const texteCSV = (lignes) => ecritureCsv.texte(lignes, { ...CSV, entete: ENTETE_CSV });

  const natureCSV = (e) => (e.nature === 'imperatif' ? 'Impératif' : 'Indicatif');

  function statutJours(jours) {
    return jours < 0 ? 'En retard' : jours === 0 ? "Aujourd'hui" : 'J ' + MOINS + ' ' + jours;
  }

  // Une ligne par échéance du dossier, dans l'ordre des dates.
  function lignesCSVDossier(d, maintenant = new Date()) {
    const a = ctx(d);
    const nom = nomDe(a) || '—';
    return (a.echeances || []).map((x) => {
      const e = x.etape;
      let statut;
      if (e.fait) {
        const le = Q.jourDeCle(e.faitLe);
        statut = 'Accompli' + (le ? ' le ' + Q.texteDate(le) : '');
      } else {
        statut = statutJours(Q.joursJusque(x.date, maintenant));
      }
      return [Q.texteDate(x.date), Q.JOURS[x.date.getDay()], nom, a.procedure.nom, e.libelle, e.texte, natureCSV(e),
        (e.pieces || []).join(' / '), statut];
    });
  }

  // Une ligne par ligne de l'agenda (LigneAgenda), dans l'ordre de la vue.
  function lignesCSVAgenda(lignesAgenda) {
    return lignesAgenda.map((l) => {
      const e = l.etape;
      return [Q.texteDate(l.date), Q.JOURS[l.date.getDay()], l.dossier || 'Sans référence', l.procedure, e.libelle,
        e.texte, natureCSV(e), (e.pieces || []).join(' / '), statutJours(l.jours)];
    });
  }

  function nomFichierCSVDossier(d, maintenant = new Date()) {
    return slugNom(ctx(d).dossier) + 'echeances-' + Q.cle(maintenant) + '.csv';
  }

  function nomFichierCSVAgenda(maintenant = new Date()) {
    return 'agenda-' + Q.cle(maintenant) + '.csv';
  }

  // ---- Markdown et liste des pièces ----

  function texteMarkdown(d) {
    const a = ctx(d);
    const p = a.procedure;
    const nom = nomDe(a);
    const ticks = coches(a);
    const lignes = ['# ' + (nom ? nom + ' — ' : '') + p.nom, ''];
    lignes.push('**' + p.declencheur + '** : ' + Q.texteDate(a.depart) + (p.avecHeure ? ' à ' + Q.texteHeure(a.depart) : ''), '');
    lignes.push('## Échéances', '');
    for (const x of a.echeances || []) {
      const e = x.etape;
      const marques = [];
      if (e.nature === 'imperatif') marques.push('impératif');
      if (e.franc) marques.push('franc');
      if (x.majore) marques.push('+ distance');
      if (x.reporte) marques.push('reporté');
      const parenthese = [texte(e.texte)].concat(marques).filter((m) => m).join(', ');
      lignes.push('- [' + (e.fait ? 'x' : ' ') + '] **' + Q.texteDate(x.date) + '** — ' + e.libelle + ' (' + parenthese + ')');
      if (e.note) lignes.push('  - *' + e.note + '*');
      (e.pieces || []).forEach((piece, i) => {
        lignes.push('  - [' + (ticks.has(e.id + '|' + i) ? 'x' : ' ') + '] ' + piece);
      });
    }
    const carnet = texte(a.carnet).trim();
    if (carnet) lignes.push('', '## Carnet', '', carnet);
    lignes.push('', '---', '*Calculs indicatifs — à vérifier au regard des textes et des actes du dossier.*');
    return lignes.join('\n');
  }

  function texteListePieces(d) {
    const a = ctx(d);
    const ticks = coches(a);
    const lignes = [a.procedure.nom, a.procedure.declencheur + ' : ' + Q.texteDate(a.depart), ''];
    for (const x of a.echeances || []) {
      const e = x.etape;
      if (!e.pieces || !e.pieces.length) continue;
      lignes.push(Q.texteDate(x.date) + ' — ' + e.libelle + '  (' + texte(e.texte) + ')');
      e.pieces.forEach((piece, i) => lignes.push((ticks.has(e.id + '|' + i) ? '  [x] ' : '  [ ] ') + piece));
      lignes.push('');
    }
    return lignes.join('\n');
  }

  Object.assign(Q, {
    BOM, echapperICS, plierICS, genreICS, etapesICS, texteICS, nomFichierICS, champCSV, texteCSV, ENTETE_CSV,
    lignesCSVDossier, lignesCSVAgenda, nomFichierCSVDossier, nomFichierCSVAgenda, texteMarkdown,
    texteListePieces, slugNom, uidICS,
  });
})(typeof window !== 'undefined' ? window : globalThis);
