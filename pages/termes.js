// termes.js — le glossaire des termes de procédure, en mots simples (34 lignes).
// Publie : window.OrdalisTermes { enClair(texte, max), GLOSSAIRE }. Ne touche pas au DOM.
// enClair rend du balisage (<b>) fait uniquement du glossaire : le texte reçu n'y est jamais recopié.
(function (global) {
  'use strict';
  // [motif sur le texte sans accents et en minuscules, terme, sens en mots simples]
  const GLOSSAIRE = [
    [/\bassign(ation|er|e|ee|ees|es)?\b/, 'Assignation', 'acte remis par un commissaire de justice qui convoque l’adversaire devant le tribunal'],
    [/\bsignifi(cation|er|e|ee|ees|es|ez)?\b/, 'Signification', 'remise officielle d’un acte à une personne par un commissaire de justice'],
    [/\bnotifi(cation|er|e|ee|ees|es)?\b/, 'Notification', 'envoi officiel d’un acte ou d’une décision à une partie, par le greffe, la poste ou un commissaire de justice'],
    [/commissaire de justice|\bhuissier/, 'Commissaire de justice', 'professionnel qui délivre les actes et fait exécuter les décisions (anciennement huissier de justice)'],
    [/\bgreff(e|ier|iere)\b/, 'Greffe', 'service du tribunal qui reçoit les actes, tient les dossiers et convoque les parties'],
    [/\brequete\b/, 'Requête', 'demande écrite adressée directement au juge, sans convoquer d’abord l’adversaire'],
    [/\bconclusions?\b/, 'Conclusions', 'écrit où chaque partie expose ses demandes et ses arguments au juge'],
    [/mise en etat/, 'Mise en état', 'phase où un juge prépare l’affaire (échange des écrits et des pièces) avant l’audience'],
    [/\baudiences?\b/, 'Audience', 'séance où le tribunal entend les parties ou leurs avocats'],
    [/\bdeliber(e|es)\b/, 'Délibéré', 'temps que le tribunal prend pour décider, après l’audience'],
    [/\bordonnances?\b/, 'Ordonnance', 'décision rendue par un juge seul, souvent rapide ou provisoire'],
    [/\bdispositif\b/, 'Dispositif', 'la fin du jugement, qui dit exactement ce qui est décidé'],
    [/\bcontradictoire\b/, 'Contradictoire', 'se dit d’une décision rendue après que chaque partie a pu s’expliquer'],
    [/\bpar defaut\b/, 'Par défaut', 'se dit d’un jugement rendu sans que le défendeur ait comparu'],
    [/\bopposition\b/, 'Opposition', 'recours de la partie absente contre une décision rendue sans elle, devant le même juge'],
    [/declaration d'appel/, 'Déclaration d’appel', 'acte par lequel on fait appel, remis au greffe de la cour d’appel'],
    [/\bappel\b|\binterjet/, 'Appel', 'recours pour faire juger l’affaire une seconde fois par une cour d’appel'],
    [/\bappelante?s?\b/, 'Appelant', 'la partie qui fait appel'],
    [/\bintimee?s?\b/, 'Intimé', 'la partie contre laquelle l’appel est formé'],
    [/\bpourvoi\b|\bcassation\b/, 'Pourvoi en cassation', 'recours devant la Cour de cassation, qui vérifie seulement que le droit a été bien appliqué'],
    [/\brefere\b|\breferes\b/, 'Référé', 'procédure rapide devant un juge pour obtenir une mesure urgente ou provisoire'],
    [/injonction de payer/, 'Injonction de payer', 'procédure simple pour obtenir d’un juge l’ordre de payer une dette'],
    [/mise en demeure/, 'Mise en demeure', 'lettre qui exige officiellement que l’autre partie fasse ce qu’elle doit'],
    [/\bcommandement\b/, 'Commandement', 'acte d’un commissaire de justice qui ordonne de payer ou de partir, avant une saisie ou une expulsion'],
    [/\bsaisies?\b/, 'Saisie', 'mesure qui bloque les biens ou les comptes du débiteur pour payer le créancier'],
    [/execution provisoire/, 'Exécution provisoire', 'le jugement s’applique tout de suite, même si un appel est formé'],
    [/\bexecutoire\b/, 'Force exécutoire', 'ce qui permet de faire appliquer une décision, au besoin par la force publique'],
    [/\bforclu(sion|s|e)?\b/, 'Forclusion', 'perte du droit d’agir parce que le délai pour le faire est passé'],
    [/\bprescri(ption|t|te|re)\b/, 'Prescription', 'délai au-delà duquel on ne peut plus agir en justice pour un droit'],
    [/\bcaduc(ite|e|s)?\b/, 'Caducité', 'l’acte tombe parce qu’une formalité n’a pas été faite à temps'],
    [/\bperemption\b/, 'Péremption', 'l’instance s’éteint quand personne ne la fait avancer pendant deux ans'],
    [/delai franc|\bfrancs?\b/, 'Délai franc', 'ni le jour de l’acte ni le dernier jour ne comptent dans le délai'],
    [/\bouvrables?\b/, 'Jour ouvrable', 'tout jour de la semaine sauf le dimanche et les jours fériés'],
    [/\bacquiesce(ment|r)?\b/, 'Acquiescement', 'acceptation d’un jugement, qui empêche ensuite de le contester'],
  ];

  function normaliser(t) {
    return sansAccents(String(t)).toLowerCase().replace(/[\u2019\u02bc]/g, "'");
  }

  // Les `max` premiers termes (2 par défaut) du glossaire trouvés dans le texte, dans l'ordre du
  // glossaire : « <b>terme</b> : sens », joints par « · », suivis d'un point ; "" quand rien.
  function enClair(texte, max) {
    try {
      const limite = Number.isInteger(max) ? max : 2;
      if (texte == null || limite <= 0) return '';
      const t = normaliser(texte);
      const morceaux = [];
      for (const [motif, terme, sens] of GLOSSAIRE) {
        if (morceaux.length >= limite) break;
        if (motif.test(t)) morceaux.push('<b>' + terme + '</b> : ' + sens);
      }
      return morceaux.length ? morceaux.join(' · ') + '.' : '';
    } catch (e) {
      return '';
    }
  }

  global.OrdalisTermes = { enClair, GLOSSAIRE };
})(typeof window !== 'undefined' ? window : globalThis);
