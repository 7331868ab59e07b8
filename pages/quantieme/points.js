// pages/quantieme/points.js — ce que dit l'écran de résultat, sans le dessiner : les points du
// dossier, leur genre (date limite, estimée, « pas avant », d'un tiers…), la date qui compte, les
// dates provisoires, l'explication d'une date, la ligne de cas et les tournures de délai.
// Publie (dans window.Quantieme) : pointsDuDossier, echeancesTriees, genreDe, estLimite, estPlancher,
// natureTexte, natureAide, quiDe, deQui, optionDe, casTexte, questionsCasOuvertes, enAttenteDuCas,
// departProvisoire, pointHero, provisoireAvant, hypotheseDe, calculEtFondement, phraseDelai,
// libelleIntervalle, niveauUrgence, familleDe, COULEURS_FAMILLE.
// Attend : calendrier.js, moteur.js (etapeEnAttente, suiteCalcul, RE_PLANCHER_LIBELLE). Le dossier
// est un argument {procedure, reponses, depart, echeances}, par défaut Quantieme.app ; « aujourd'hui »
// aussi (par défaut l'horloge). Pur : ni DOM, ni stockage.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const ctx = (d) => d || Q.app || {};
  const texte = (v) => (typeof v === 'string' ? v : '');
  const majuscule = (t) => t.charAt(0).toUpperCase() + t.slice(1);
  const minuscule = (t) => t.charAt(0).toLowerCase() + t.slice(1);
  const sansArticle = (t) => texte(t).replace(/\s*\(art\.[^)]*\)\s*$/, '');

  function pointsDuDossier(d) {
    const a = ctx(d);
    if (!a.procedure || !a.depart) return [];
    const points = [{ depart: true, date: a.depart, libelle: a.procedure.declencheur }];
    for (const x of a.echeances || []) {
      const e = x.etape;
      points.push({
        etape: e, date: x.date, reporte: x.reporte, majore: x.majore, interrompu: x.interrompu,
        libelle: e.libelle, texte: e.texte, note: e.note, pieces: e.pieces, nature: e.nature,
        franc: e.franc, fait: !!e.fait, epingle: !!e.dateFixee,
      });
    }
    return points;
  }

  function echeancesTriees(points) {
    const liste = points || Q.lesPoints || [];
    return liste.filter((p) => !p.depart).sort((a, b) => a.date - b.date);
  }

  // « question:option » → { question, option } de la procédure ; null sinon.
  function optionDe(valeur, d) {
    const p = ctx(d).procedure;
    if (!p || typeof valeur !== 'string' || valeur.indexOf(':') < 0) return null;
    const i = valeur.indexOf(':');
    const question = (p.questions || []).find((q) => q.id === valeur.slice(0, i));
    const option = question && (question.options || []).find((o) => o.id === valeur.slice(i + 1));
    return option ? { question, option } : null;
  }

  const repondue = (question, d) => {
    const r = ctx(d).reponses || {};
    return typeof r[question.id] === 'string' && r[question.id] !== '';
  };

  // Les questions de cas (hors question de rôle) encore sans réponse.
  function questionsCasOuvertes(d) {
    const p = ctx(d).procedure;
    return p ? (p.questions || []).filter((q) => !q.role && !repondue(q, d)) : [];
  }

  function genreDe(point) {
    if (point.depart) return '';
    const e = point.etape || {};
    if (e.charge === 'autorite') return 'autorite';
    if (e.charge === 'tiers') return 'tiers';
    if (e._autre) return 'autre';
    if (e.plancher || Q.RE_PLANCHER_LIBELLE.test(texte(point.libelle))) return 'plancher';
    if (point.nature === 'indicatif') return 'estimee';
    return 'limite';
  }

  const estLimite = (point) => !!point.depart || genreDe(point) === 'limite';
  const estPlancher = (point) => genreDe(point) === 'plancher';

  function quiDe(e, d) {
    if (!e) return '';
    if (e.qui) return e.qui;
    if (e.pour) {
      const o = optionDe(e.pour, d);
      if (o) return o.option.qui || o.option.libelle;
    }
    return '';
  }

  function deQui(t) {
    if (t.startsWith('le ')) return 'du ' + t.slice(3);
    if (t.startsWith('les ')) return 'des ' + t.slice(4);
    return 'de ' + t;
  }

  function natureTexte(point) {
    const g = genreDe(point);
    if (g === 'limite') return point.etape && point.etape.ouvertA ? 'Si vous contestez' : 'Date limite';
    return { estimee: 'Date estimée', plancher: 'Pas avant', autorite: 'Décision attendue',
      tiers: "Délai d'un tiers", autre: 'Autre partie' }[g] || '';
  }

  function natureAide(point, d) {
    const g = genreDe(point);
    const e = point.etape || {};
    const qui = quiDe(e, d);
    switch (g) {
      case 'limite':
        return e.ouvertA ? 'Ce recours est ouvert à ' + sansArticle(e.ouvertA) +
          " : c'est une date limite seulement si vous voulez contester." : 'Passé ce jour, il est trop tard pour agir.';
      case 'estimee':
        return "Calculée sur une hypothèse (date d'audience, d'un autre acte…) : un repère tant que la date réelle n'est pas connue. Saisissez-la dès que possible, la date peut devenir une date limite.";
      case 'plancher':
        return "C'est le jour le plus proche possible : avant, l'acte serait prématuré. Ce n'est pas une date limite.";
      case 'autorite':
        return "Ce délai s'impose à " + (qui || "l'autorité") + ', pas à vous : à cette date, vérifiez la décision reçue ou ce que vaut son silence (voir « À savoir »).';
      case 'tiers':
        return "C'est le délai " + deQui(qui || 'un tiers') + ' : à surveiller, il ne vous oblige pas.';
      case 'autre':
        return "C'est le délai de l'autre partie (" + (qui || 'la partie adverse') + ') : à surveiller. S\'il est dépassé, vérifiez la sanction prévue (caducité, irrecevabilité…).';
      default: return '';
    }
  }

  // La ligne de cas d'un point, en texte (la page l'échappe).
  function casTexte(point, d) {
    const e = point.etape;
    if (!e) return '';
    const parts = [];
    const si = optionDe(e.si, d);
    if (si && !repondue(si.question, d)) parts.push('Si ' + (si.option.si || minuscule(si.option.libelle)));
    const pour = optionDe(e.pour, d);
    if (pour && !repondue(pour.question, d)) parts.push('Pour ' + (pour.option.qui || pour.option.libelle));
    if (e.charge && e.qui) parts.push(majuscule(e.qui));
    if (e.ouvertA) parts.push('Ouvert à ' + sansArticle(e.ouvertA));
    return parts.join(' · ');
  }

  function enAttenteDuCas(point, d) {
    const a = ctx(d);
    return !!point.etape && Q.etapeEnAttente(point.etape, 0, a.procedure, a.reponses);
  }

  const baseDe = (e) => e._depuis || e.depuis;

  // L'étape encore incertaine dont dépend la date du point, ou null.
  function departProvisoire(point, d) {
    const p = ctx(d).procedure;
    let e = point.etape;
    if (!e || !p) return null;
    for (let n = 0; n < 40; n++) {
      if (e.dateFixee || !baseDe(e)) return null;
      const base = p.etapes.find((x) => x.id === baseDe(e));
      if (!base) return null;
      if ((base.nature === 'indicatif' || base.charge) && !base.dateFixee && !base.fait) return base;
      e = base;
    }
    return null;
  }

  // Le point de la carte « la date qui compte », {casAPreciser: true}, ou null.
  function pointHero(d, aujourdhui = new Date()) {
    const a = ctx(d);
    if (questionsCasOuvertes(a).length) return { casAPreciser: true };
    const jour = Q.minuit(aujourdhui).getTime();
    const restants = echeancesTriees(pointsDuDossier(a)).filter((p) => !p.fait && !enAttenteDuCas(p, a));
    const futurs = restants.filter((p) => Q.minuit(p.date).getTime() >= jour);
    const optionnel = (p) => !!p.etape.ouvertA;
    return restants.find((p) => Q.minuit(p.date).getTime() < jour && estLimite(p)) ||
      futurs.find((p) => estLimite(p) && !optionnel(p) && !departProvisoire(p, a)) ||
      futurs.find((p) => estLimite(p) && !optionnel(p)) ||
      futurs.find((p) => !optionnel(p)) ||
      futurs.find((p) => estLimite(p)) ||
      futurs[0] || null;
  }

  function provisoireAvant(point, d, aujourdhui = new Date()) {
    const a = ctx(d);
    const jour = Q.minuit(aujourdhui).getTime();
    return echeancesTriees(pointsDuDossier(a)).find((p) => p !== point && !p.fait && !enAttenteDuCas(p, a) &&
      (!point.etape || p.etape.id !== point.etape.id) &&
      Q.minuit(p.date).getTime() >= jour && p.date < point.date && estLimite(p) && departProvisoire(p, a)) || null;
  }

  function hypotheseDe(point, d) {
    const a = ctx(d);
    const e = point.etape;
    if (!e || e.dateFixee || !baseDe(e) || !a.procedure) return '';
    const base = a.procedure.etapes.find((x) => x.id === baseDe(e));
    if (!base || base.dateFixee || base.fait) return '';
    const pb = (a.echeances || []).find((x) => x.etape === base);
    if (!pb) return '';
    return ' En supposant que « ' + base.libelle + ' » ait lieu le ' + Q.texteDate(pb.date) +
      ' : saisissez sa vraie date pour recalculer.';
  }

  // Pourquoi cette date, sans la base légale (la page y ajoute ses liens).
  function calculEtFondement(point, d) {
    const a = ctx(d);
    const phrases = Q.suiteCalcul(point, a.procedure).join(', ');
    let t = phrases ? majuscule(phrases) + '.' : '';
    t += hypotheseDe(point, a);
    if (point.etape && point.etape.dateFixee) t += ' ◆ Date saisie par vous.';
    if (point.interrompu) t += ' ↻ Délai interrompu.';
    return t;
  }

  function phraseDelai(n) {
    if (n === 0) return "aujourd'hui";
    if (n === 1) return 'demain';
    if (n > 1) return 'dans ' + n + ' jours';
    const m = Math.abs(n);
    return 'en retard de ' + m + ' jour' + (m > 1 ? 's' : '');
  }

  function libelleIntervalle(a, b, avecHeure) {
    const ecart = b.getTime() - a.getTime();
    if (ecart === 0) return 'immédiat';
    const jours = Math.round(ecart / 86400000);
    if (ecart < 0) return '− ' + Math.abs(jours) + ' j';
    if (avecHeure && ecart <= 96 * 3600000) return '+ ' + Math.round(ecart / 3600000) + ' h';
    for (let m = 1; m <= 360; m++) {
      const x = Q.ajouterDelai(a, m, 'mois');
      if (Math.abs(x.getTime() - b.getTime()) <= 4 * 86400000) {
        if (m % 12 === 0) return '+ ' + m / 12 + (m === 12 ? ' an' : ' ans');
        return '+ ' + m + ' mois';
      }
      if (x > b) break;
    }
    if (jours <= 90) return '+ ' + jours + (jours === 1 ? ' jour' : ' jours');
    const mois = Math.round(jours / 30.44);
    if (mois < 24) return '+ ' + mois + ' mois';
    return '+ ' + (jours / 365.25).toFixed(1).replace('.', ',') + ' ans';
  }

  function niveauUrgence(n) {
    if (n < 0) return 'retard';
    if (n <= 7) return 'urgent';
    if (n <= 30) return 'bientot';
    return '';
  }

  function familleDe(procedure) {
    const j = texte(procedure && procedure.juridiction).toLowerCase();
    if (j.includes('administratif') || j.includes("conseil d'état")) return 'admin';
    if (j.includes('prud')) return 'travail';
    if (j.includes('arbitrage')) return 'arbitrage';
    if (j.includes('commerce') || j.includes('sociétés') || j.includes('régulateurs')) return 'commerce';
    if (j.includes('actes')) return 'actes';
    if (j.includes('pénale')) return 'penal';
    return 'civil';
  }

  Object.assign(Q, {
    pointsDuDossier, echeancesTriees, genreDe, estLimite, estPlancher, natureTexte, natureAide, quiDe,
    deQui, optionDe, casTexte, questionsCasOuvertes, enAttenteDuCas, departProvisoire, pointHero,
    provisoireAvant, hypotheseDe, calculEtFondement, phraseDelai, libelleIntervalle, niveauUrgence,
    familleDe,
  });
})(typeof window !== 'undefined' ? window : globalThis);
