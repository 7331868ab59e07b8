// pages/quantieme/moteur.js — le moteur d'échéances : d'une procédure (copie de travail), d'une
// date-heure de départ et d'un contexte de calcul (régime des fériés, délai de distance, réponses
// aux questions), les étapes datées du cas de l'utilisateur.
// Publie (dans window.Quantieme) : RE_PLANCHER_LIBELLE, copieProcedure, chargerProcedure,
// optionsCalcul, calculerEcheances, limiteEtape, etapePlancher, articleReport, suiteCalcul,
// etapeEnAttente, heureVisible.
// Attend : calendrier.js (ajouterDelai, reporter, dernierJourAvant, avancerSignifiable, jourDeCle,
// texteDate) ; UNITES et DISTANCES de quantieme-referentiel.js (lus au moment de l'appel,
// facultatifs) ; app et historique de la page pour chargerProcedure et les appels sans argument
// d'optionsCalcul et suiteCalcul.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const RE_PLANCHER_LIBELLE = /au plus tôt|date la plus proche possible|signature possible/i;

  // Unités comptées en jours : la distance (en mois) s'y ajoute avant les jours (art. 641 al. 3 CPC).
  const UNITES_JOURS = new Set(['jours', 'semaines', 'joursOuvres', 'joursOuvrables']);
  const UNITES_OUVREES = new Set(['joursOuvres', 'joursOuvrables']);

  const aPropre = (objet, cleObjet) => Object.prototype.hasOwnProperty.call(objet, cleObjet);
  const texte = (v) => (typeof v === 'string' ? v : '');

  function copieEtape(e) {
    return {
      id: e.id, libelle: e.libelle, delai: e.delai, unite: e.unite, texte: e.texte, nature: e.nature,
      depuis: texte(e.depuis), note: texte(e.note), si: texte(e.si), pour: texte(e.pour),
      charge: texte(e.charge), qui: texte(e.qui), ouvertA: texte(e.ouvertA),
      pieces: Array.isArray(e.pieces) ? e.pieces.slice() : [],
      distance: !!e.distance, franc: !!e.franc, plancher: !!e.plancher,
      apresExpiration: !!e.apresExpiration, reporteOuvrable: e.reporteOuvrable !== false,
      interrompu: '', dateFixee: '', visible: true, exporte: true, fait: false, faitLe: '',
    };
  }

  // La copie de travail d'une procédure de la table : rien de ce que fait la page n'atteint la table.
  function copieProcedure(source) {
    return {
      id: source.id, nom: source.nom, juridiction: source.juridiction, matiere: source.matiere,
      declencheur: source.declencheur, lieu: texte(source.lieu), avecHeure: !!source.avecHeure,
      questions: (source.questions || []).map((q) => ({
        ...q, options: (q.options || []).map((o) => ({ ...o })),
      })),
      etapes: (source.etapes || []).map(copieEtape),
    };
  }

  function etatPage() {
    return typeof Q.app !== 'undefined' ? Q.app : null;
  }

  // Une copie neuve devient la procédure du dossier ouvert : réponses effacées, étape ouverte du
  // panneau et de la liste refermées, détails de la carte repliés, historique d'annulation vidé.
  function chargerProcedure(source, etat = etatPage()) {
    const copie = copieProcedure(source);
    if (!etat) return copie;
    etat.procedure = copie;
    etat.reponses = {};
    if (etat.vue) {
      etat.vue.etapeOuverte = null;
      etat.vue.ouverte = null;
      etat.vue.heroPlus = false;
    }
    if (typeof Q.historique !== 'undefined' && Q.historique) {
      Q.historique.pile = [];
      Q.historique.position = -1;
    }
    return copie;
  }

  // Le contexte de calcul du dossier ouvert, ou de l'objet semblable donné (une affaire de l'agenda).
  function optionsCalcul(source = etatPage()) {
    const s = source || {};
    const distances = typeof DISTANCES !== 'undefined' ? DISTANCES : [];
    const ligne = distances.find((r) => r.valeur === s.distance);
    const reponses = s.reponses && typeof s.reponses === 'object' ? s.reponses : {};
    return { alsace: !!s.alsace, distanceMois: ligne ? ligne.mois : 0, reponses };
  }

  // « question:option » → [question, option] ; null sans « : ».
  function scinder(valeur) {
    if (typeof valeur !== 'string') return null;
    const i = valeur.indexOf(':');
    return i < 0 ? null : [valeur.slice(0, i), valeur.slice(i + 1)];
  }

  function reponseDonnee(reponses, question) {
    if (!aPropre(reponses, question)) return '';
    const r = reponses[question];
    return typeof r === 'string' ? r : '';
  }

  // Vrai quand `valeur` nomme une question répondue par une autre option.
  function autreCas(valeur, reponses) {
    const s = scinder(valeur);
    if (!s) return false;
    const r = reponseDonnee(reponses, s[0]);
    return r !== '' && r !== s[1];
  }

  function estDate(d) {
    return !!d && typeof d.getTime === 'function' && !Number.isNaN(d.getTime());
  }

  function memeInstant(a, b) {
    return a.getTime() === b.getTime();
  }

  // Calcule toutes les étapes de `procedure` (copie de travail) depuis `depart` et écrit dans chacune
  // _ecartee, _autre, _depuis, _date, _reporte, _majore, _interrompu, _avantReport. Rend les étapes
  // visibles du cas de l'utilisateur, triées par date (même instant : ordre de la table). Un départ
  // qui n'est pas une date valide ne date rien et rend une liste vide.
  function calculerEcheances(procedure, depart, options) {
    const o = options || {};
    const moisDistance = Math.max(0, Q.bornerDelai(o.distanceMois, 'mois'));
    const alsace = !!o.alsace;
    const reponses = o.reponses && typeof o.reponses === 'object' ? o.reponses : {};
    const etapes = procedure.etapes;
    const valide = estDate(depart);
    const heure = valide ? depart.getHours() : 0;
    const minute = valide ? depart.getMinutes() : 0;

    const parId = new Map();  // premier pas de chaque id
    for (const e of etapes) {
      if (!parId.has(e.id)) parId.set(e.id, e);
      e._ecartee = autreCas(e.si, reponses);
      e._autre = autreCas(e.pour, reponses);
      e._depuis = '';
    }

    // Une base écartée par les réponses cède la place à l'alternative retenue pour la même
    // question ; sans alternative, elle reste la base. Une seule substitution.
    function resoudre(id) {
      const base = parId.get(id);
      if (!base || !base._ecartee) return base;
      const s = scinder(base.si);
      const voulu = s[0] + ':' + reponseDonnee(reponses, s[0]);
      return etapes.find((x) => x !== base && x.si === voulu) || base;
    }

    const dates = new Map();  // étape → date de ce passage
    // Dernier jour reporté des délais que le moteur ne reporte pas (prescription, délai de fond) :
    // un premier jour permis qui les suit en part, la plus tardive des deux lectures.
    const datesReportees = new Map();
    for (const e of etapes) {
      e._reporte = false;
      e._majore = false;
      e._interrompu = false;
      e._avantReport = null;
      e._recule = false;
      e._avantRecul = null;
      e._baseNonReportee = null;
      if (!valide) { e._date = null; continue; }

      const fixee = Q.jourDeCle(e.dateFixee, heure, minute);
      if (fixee) {  // date réelle : ni délai, ni distance, ni report
        e._date = fixee;
        dates.set(e, fixee);
        continue;
      }

      let base = depart;
      const interruption = Q.jourDeCle(e.interrompu, heure, minute);
      if (interruption) {  // le délai repart en entier de l'acte interruptif (art. 2231 C. civ.)
        base = interruption;
        e._interrompu = true;
      } else if (e.depuis) {
        const source = resoudre(e.depuis);
        e._depuis = source ? source.id : e.depuis;
        if (source && dates.has(source)) {
          base = dates.get(source);
          if (datesReportees.has(source) && etapePlancher(e)) {
            const r = datesReportees.get(source);
            if (!memeInstant(r, base)) e._baseNonReportee = base;
            base = r;
          }
        }
      }

      const n = Q.bornerDelai(e.delai, e.unite);
      const ajuste = e.unite !== 'heures' && n > 0;
      const apres = ajuste && e.apresExpiration;
      const distance = ajuste && moisDistance > 0 && e.distance;
      const enJours = UNITES_JOURS.has(e.unite);
      const enMois = e.unite === 'mois' || e.unite === 'ans';
      const reportable = e.reporteOuvrable !== false;

      let d = base;
      if (enMois && n < 0) {
        // « Au moins N mois avant » : le dernier jour encore utile, avancé quand il tombe un jour
        // où rien ne se signifie.
        d = Q.dernierJourAvant(base, e.unite === 'ans' ? 12 * n : n);
        const r = Q.avancerSignifiable(d, alsace);
        if (!memeInstant(r, d)) { e._recule = true; e._avantRecul = d; }
        e._date = r;
        dates.set(e, r);
        continue;
      }
      if (n < 0 && e.franc && enJours) {
        // « Au moins N jours avant » : ni le jour de l'acte ni celui de l'événement ne comptent, les
        // N jours sont entiers entre les deux.
        d = Q.ajouterDelai(Q.ajouterDelai(d, n, e.unite, alsace), -1,
          UNITES_OUVREES.has(e.unite) ? e.unite : 'jours', alsace);
        e._date = d;
        dates.set(e, d);
        continue;
      }
      if (distance && enJours) d = Q.ajouterDelai(d, moisDistance, 'mois');  // les mois d'abord
      if (distance && enMois) {
        // Un seul délai de (N + distance) mois (art. 643 et 911-2 CPC) : le quantième ne se rabat
        // qu'une fois (art. 641 al. 2).
        d = Q.ajouterDelai(d, (e.unite === 'ans' ? 12 * n : n) + moisDistance, 'mois');
      } else {
        d = Q.ajouterDelai(d, n, e.unite, alsace);
      }
      if (apres) {
        // Le dernier jour du délai se reporte lui aussi (art. 642 al. 2 CPC, R.1231-1 C. trav.) ;
        // l'acte n'est possible que le lendemain du jour reporté, lui-même jamais reporté.
        if (reportable) {
          const r = Q.reporter(d, alsace);
          if (!memeInstant(r, d)) { e._reporte = true; e._avantReport = d; }
          d = r;
        }
        d = Q.ajouterDelai(d, 1, UNITES_OUVREES.has(e.unite) ? e.unite : 'jours', alsace);
      }
      if (distance && !enJours && !enMois) d = Q.ajouterDelai(d, moisDistance, 'mois');
      if (distance) e._majore = true;
      if (ajuste && e.franc && !apres) d = Q.ajouterDelai(d, 1, 'jours');
      // Seul un dernier jour pour agir se reporte : le premier jour où un acte est permis reste tel.
      if (ajuste && reportable && !apres && !etapePlancher(e)) {
        const r = Q.reporter(d, alsace);
        if (!memeInstant(r, d)) { e._reporte = true; e._avantReport = d; }
        d = r;
      } else if (ajuste && !reportable && !apres && !etapePlancher(e)) {
        datesReportees.set(e, Q.reporter(d, alsace));
      }
      e._date = d;
      dates.set(e, d);
    }

    const resultat = [];
    for (const e of etapes) {
      if (e.visible !== true || e._ecartee || !e._date) continue;
      resultat.push({
        etape: e, date: e._date, reporte: e._reporte, majore: e._majore, interrompu: e._interrompu,
        recule: e._recule,
      });
    }
    return resultat.sort((a, b) => a.date.getTime() - b.date.getTime());  // tri stable
  }

  // Vrai quand la date de l'étape est le premier jour où un acte est permis, non une limite.
  function etapePlancher(e) {
    return !!e && (!!e.plancher || RE_PLANCHER_LIBELLE.test(texte(e.libelle)));
  }

  // Vrai quand l'étape est une vraie date limite pour l'utilisateur (et non une date à surveiller).
  function limiteEtape(e) {
    return !!e && e.nature !== 'indicatif' && !etapePlancher(e) && !e.charge && !e._autre;
  }

  // Le texte qui reporte au premier jour ouvrable : la procédure pénale a le sien.
  function articleReport(e) {
    return /\bCPP\b/.test(texte(e && e.texte)) ? 'art. 801 CPP' : 'art. 642 CPC';
  }

  // Vrai quand la date de l'étape s'affiche avec son heure : dans une procédure à heure, seules les
  // étapes comptées en heures en portent une ; un délai en jours finit à minuit (art. 642 al. 1 CPC).
  function heureVisible(procedure, e) {
    return !!(procedure && procedure.avecHeure && e && e.unite === 'heures' && !e.dateFixee);
  }

  function quelJourChome(d) {
    const jour = d.getDay();
    return jour === 6 ? 'un samedi' : jour === 0 ? 'un dimanche' : 'un jour férié';
  }

  function libelleUnite(unite) {
    const unites = typeof UNITES !== 'undefined' ? UNITES : [];
    const lignes = Array.isArray(unites) ? unites : Object.entries(unites);
    const ligne = lignes.find((l) => (Array.isArray(l) ? l[0] : l.valeur) === unite);
    if (!ligne) return String(unite);
    return Array.isArray(ligne) ? ligne[1] : ligne.libelle;
  }

  function minusculeInitiale(t) {
    return t.charAt(0).toLowerCase() + t.slice(1);
  }

  function procedureOuverte() {
    const etat = etatPage();
    return etat && etat.procedure ? etat.procedure : null;
  }

  // Les phrases qui expliquent une date ; `procedure` (par défaut celle du dossier ouvert) donne le
  // libellé de l'étape de base et l'acte de départ.
  function suiteCalcul(point, procedure = procedureOuverte()) {
    const e = point && point.etape;
    if (!e) return [];
    if (Q.jourDeCle(e.dateFixee)) return ['date réelle saisie, sans calcul'];
    const n = Q.bornerDelai(e.delai, e.unite);
    const ajuste = e.unite !== 'heures' && n > 0;
    const apres = ajuste && e.apresExpiration;

    let base = null;
    const interruption = Q.jourDeCle(e.interrompu);
    const idBase = e._depuis || e.depuis;
    if (interruption) base = "l'acte interruptif du " + Q.texteDate(interruption);
    if (!base && idBase && procedure) {
      const source = (procedure.etapes || []).find((x) => x.id === idBase);
      if (source) base = '« ' + source.libelle + ' »';
    }
    if (!base && procedure && procedure.declencheur) {
      base = '« ' + minusculeInitiale(procedure.declencheur) + ' »';
    }
    if (!base) base = "l'acte de départ";

    const sens = n < 0 ? ' avant ' : ' à compter de ';
    const phrases = [Math.abs(n) + ' ' + libelleUnite(e.unite) + sens + base];
    if (ajuste && e.franc && !apres) phrases.push('délai franc');
    if (n < 0 && e.franc && UNITES_JOURS.has(e.unite)) {
      phrases.push("délai franc : ni le jour de l'acte ni celui de l'événement ne comptent");
    }
    if (estDate(e._baseNonReportee)) {
      const avant = e._baseNonReportee;
      phrases.push('la base finissait le ' + Q.texteDate(avant) + ', ' + quelJourChome(avant) +
        ' : comptée reportée au premier jour ouvrable, la lecture la plus tardive pour un premier jour permis');
    }
    if (apres) {
      phrases.push(UNITES_OUVREES.has(e.unite)
        ? 'possible le jour ouvrable qui suit le dernier jour du délai'
        : 'possible le lendemain du dernier jour du délai');
    }
    if (point.majore) phrases.push('majoré du délai de distance');
    if (point.reporte) {
      const avant = e._avantReport;
      if (estDate(avant)) {
        phrases.push('le délai finissait le ' + Q.texteDate(avant) + ', ' + quelJourChome(avant) +
          ' : reporté au premier jour ouvrable (' + articleReport(e) + ')');
      } else {
        phrases.push('reporté au premier jour ouvrable');
      }
    }
    if (e._recule && estDate(e._avantRecul)) {
      const avant = e._avantRecul;
      const quel = avant.getDay() === 0 ? 'un dimanche' : 'un jour férié';
      phrases.push('le dernier jour utile, le ' + Q.texteDate(avant) + ', est ' + quel +
        " : aucun acte n'y est signifié sans permission du juge (art. 664 CPC), avancé au jour qui précède");
    }
    return phrases;
  }

  // Vrai quand la date de l'étape attend une réponse : son `si` nomme une option d'une question
  // encore sans réponse, ou sa base (après substitution) l'attend, jusqu'à 20 maillons.
  function etapeEnAttente(e, profondeur, procedure, reponses) {
    if (!e || profondeur > 20 || !procedure) return false;
    const r = reponses && typeof reponses === 'object' ? reponses : {};
    const s = scinder(e.si);
    if (s) {
      const q = (procedure.questions || []).find((x) => x.id === s[0]);
      const existe = q && (q.options || []).some((op) => op.id === s[1]);
      if (existe && reponseDonnee(r, s[0]) === '') return true;
    }
    const idBase = e._depuis || e.depuis;
    if (idBase && !Q.jourDeCle(e.dateFixee)) {
      const base = (procedure.etapes || []).find((x) => x.id === idBase);
      return etapeEnAttente(base, profondeur + 1, procedure, r);
    }
    return false;
  }

  Object.assign(Q, {
    RE_PLANCHER_LIBELLE, copieProcedure, chargerProcedure, optionsCalcul, calculerEcheances,
    limiteEtape, etapePlancher, articleReport, suiteCalcul, etapeEnAttente, heureVisible,
  });
})(typeof window !== 'undefined' ? window : globalThis);
