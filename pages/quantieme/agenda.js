// pages/quantieme/agenda.js — « Mes affaires » sans le dessiner : les affaires suivies ensemble
// (portefeuille), les lignes de l'agenda (fenêtre, filtre, tri, séparateurs), l'agenda mémorisé sur
// l'appareil et son résumé lu par l'Accueil, les rappels et la notification du jour.
// Publie (dans window.Quantieme) : TRIS, HORIZONS, RAPPEL_JOURS, CLE_AGENDA, CLE_ECHEANCES, CLE_RAPPEL_JOUR,
// cleEtat, deposerDans, normaliserFiltre, lignesAgenda, elementsAgenda, texteJours, badgeAgenda,
// resumeEcheances, echeancesARappeler, notificationDuJour, fichierAgenda, nomFichierAgenda, etatsMemorises,
// memoireAgenda, memoriserAgenda, planifierMemoAgenda, oublierAgenda, restaurerAgenda, activerMemoAgenda,
// desactiverMemoAgenda.
// Attend : calendrier.js (minuit, joursJusque, cle, MOIS), moteur.js (limiteEtape), etat.js (hydrater),
// outils.js (lireStockage, ecrireStockage), app.js (app : portefeuille, memoAgenda), lus à l'appel.
// « maintenant » est un argument (par défaut l'horloge). Ni DOM ni message ici.
(function (global) {
  'use strict';
  const Q = global.Quantieme || (global.Quantieme = {});

  const TRIS = [['date', 'Date'], ['retards', 'Retards en tête'], ['juridiction', 'Juridiction'], ['procedure', 'Procédure']];
  const HORIZONS = [[15, '15 jours'], [30, '30 jours'], [90, '3 mois'], [0, 'Tout']];
  const RAPPEL_JOURS = 7;
  const RESUME_JOURS = 90;
  const RESUME_MAX = 60;
  const JOUR_MS = 86400000;
  const DELAI_MEMO_MS = 800;
  const CLE_AGENDA = 'quantieme_agenda';
  const CLE_ECHEANCES = 'quantieme_echeances';
  const CLE_RAPPEL_JOUR = 'quantieme_rappel_jour';

  const texte = (v) => (typeof v === 'string' ? v : '');
  const nomEtat = (etat) => texte(etat && etat.dossier).trim();

  // Deux états sont la même affaire quand ils ont la même procédure et le même nom (sans casse).
  function cleEtat(etat) {
    return texte(etat && etat.procedure) + '|' + nomEtat(etat).toLowerCase();
  }

  // Ajoute l'état au portefeuille ou remplace l'affaire de même clé ; rend sa place, ou -1 quand l'état
  // ne se calcule pas (procédure inconnue, état refusé).
  function deposerDans(portefeuille, etat) {
    const hydrate = Q.hydrater(etat);
    if (!hydrate) return -1;
    const entree = { etat, hydrate };
    const i = portefeuille.findIndex((x) => cleEtat(x.etat) === cleEtat(etat));
    if (i >= 0) { portefeuille[i] = entree; return i; }
    portefeuille.push(entree);
    return portefeuille.length - 1;
  }

  function normaliserFiltre(t) {
    return sansAccents(texte(t)).toLowerCase();
  }

  const nomAffiche = (hydrate) => texte(hydrate.dossier).trim() || 'Sans référence';

  // Les lignes de la vue : `vue` {horizon, filtre, tri, impSeuls}. Les retards restent quelle que soit
  // la fenêtre ; une étape faite n'est jamais listée.
  function lignesAgenda(portefeuille, vue, maintenant = new Date()) {
    const v = vue || {};
    const aujourdhui = Q.minuit(maintenant).getTime();
    const limite = v.horizon > 0 ? aujourdhui + v.horizon * JOUR_MS : null;
    let lignes = [];
    portefeuille.forEach((entree, index) => {
      const h = entree.hydrate;
      for (const x of h.echeances || []) {
        if (x.etape.fait) continue;
        const jours = Q.joursJusque(x.date, maintenant);
        if (limite !== null && x.date.getTime() > limite && jours >= 0) continue;
        lignes.push({
          index, date: x.date, jours, etape: x.etape, reporte: !!x.reporte, majore: !!x.majore,
          dossier: nomAffiche(h), procedure: h.procedure.nom, juridiction: texte(h.procedure.juridiction),
        });
      }
    });
    if (v.impSeuls) lignes = lignes.filter((l) => Q.limiteEtape(l.etape));
    const mots = normaliserFiltre(v.filtre).split(/\s+/).filter((m) => m);
    if (mots.length) {
      lignes = lignes.filter((l) => {
        const foin = normaliserFiltre([l.dossier, l.procedure, l.juridiction, l.etape.libelle, l.etape.texte].join(' '));
        return mots.every((m) => foin.includes(m));
      });
    }
    const parDate = (a, b) => a.date.getTime() - b.date.getTime();
    const comparer = {
      date: parDate,
      retards: (a, b) => (b.jours < 0) - (a.jours < 0) || parDate(a, b),
      juridiction: (a, b) => a.juridiction.localeCompare(b.juridiction, 'fr') || parDate(a, b),
      procedure: (a, b) => a.procedure.localeCompare(b.procedure, 'fr') || parDate(a, b),
    }[v.tri] || parDate;
    return lignes.sort(comparer);  // tri stable
  }

  // Les lignes avec leurs séparateurs : « En retard » une fois, avant le premier retard ; le mois et
  // l'année avant chaque ligne à venir d'un autre mois, seulement dans les tris par date.
  function elementsAgenda(lignes, tri) {
    const parMois = tri === 'date' || tri === 'retards' || !tri;
    const elements = [];
    let retardVu = false;
    let dernier = null;
    for (const l of lignes) {
      if (l.jours < 0) {
        if (!retardVu) { elements.push({ separateur: 'En retard', retard: true }); retardVu = true; dernier = 'retard'; }
      } else if (parMois) {
        const mois = l.date.getFullYear() + '-' + l.date.getMonth();
        if (mois !== dernier) {
          elements.push({ separateur: Q.MOIS[l.date.getMonth()] + ' ' + l.date.getFullYear() });
          dernier = mois;
        }
      }
      elements.push({ ligne: l });
    }
    return elements;
  }

  function texteJours(jours) {
    if (jours < 0) return 'J + ' + -jours;
    return jours === 0 ? "aujourd'hui" : 'J \u2212 ' + jours;
  }

  function badgeAgenda(etape) {
    if (Q.limiteEtape(etape)) return 'Impératif';
    return etape.charge || etape._autre ? 'À surveiller' : 'Indicatif';
  }

  // Le résumé des échéances à faire que lit l'Accueil : 60 lignes au plus, retards compris, rien au-delà
  // de 90 jours, dans l'ordre des dates.
  function resumeEcheances(portefeuille, maintenant = new Date()) {
    const lignes = [];
    for (const { hydrate: h } of portefeuille) {
      for (const x of h.echeances || []) {
        if (x.etape.fait || Q.joursJusque(x.date, maintenant) > RESUME_JOURS) continue;
        lignes.push({
          date: Q.cle(x.date), libelle: x.etape.libelle, nature: Q.limiteEtape(x.etape) ? 'imperatif' : 'indicatif',
          dossier: texte(h.dossier).trim(), procedure: h.procedure.nom,
        });
      }
    }
    lignes.sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0));
    return { v: 1, quand: maintenant.toISOString(), echeances: lignes.slice(0, RESUME_MAX) };
  }

  // Les retards (dans l'ordre du portefeuille) et les échéances des 7 prochains jours (les plus proches
  // d'abord), étapes faites exclues.
  function echeancesARappeler(portefeuille, maintenant = new Date()) {
    const retard = [];
    const proche = [];
    for (const { hydrate: h } of portefeuille) {
      for (const x of h.echeances || []) {
        if (x.etape.fait) continue;
        const jours = Q.joursJusque(x.date, maintenant);
        const r = { jours, etape: x.etape, dossier: nomAffiche(h) };
        if (jours < 0) retard.push(r);
        else if (jours <= RAPPEL_JOURS) proche.push(r);
      }
    }
    proche.sort((a, b) => a.jours - b.jours);
    return { retard, proche };
  }

  // La notification du jour, ou null quand il n'en faut pas : `o` {permise (API présente et accordée),
  // rappelsSuite (ordalis_rappels), dernierJour (quantieme_rappel_jour), rappels, maintenant}.
  function notificationDuJour(o) {
    const r = o.rappels;
    if (!o.permise || o.rappelsSuite === '1') return null;
    if (o.dernierJour === Q.cle(o.maintenant || new Date())) return null;
    if (!r.retard.length && !r.proche.length) return null;
    const corps = (r.retard.length ? r.retard.length + ' en retard. ' : '') +
      (r.proche.length ? r.proche.length + ' dans les ' + RAPPEL_JOURS + ' jours.' : '');
    return { titre: 'Dodevozez — échéances', corps };
  }

  function fichierAgenda(portefeuille) {
    return { v: 1, type: 'agenda', dossiers: portefeuille.map((x) => x.etat) };
  }

  function nomFichierAgenda(maintenant = new Date()) {
    return 'agenda-' + Q.cle(maintenant) + '.json';
  }

  // Les états d'un agenda mémorisé (texte stocké), ou null quand il est illisible.
  function etatsMemorises(stocke) {
    if (typeof stocke !== 'string') return null;
    try {
      const o = JSON.parse(stocke);
      return o && Array.isArray(o.dossiers) ? o.dossiers : null;
    } catch (e) {
      return null;
    }
  }

  // --- L'agenda mémorisé --------------------------------------------------------------------------
  // `restaure` : l'agenda stocké a été relu pendant cette visite. Tant qu'il ne l'a pas été (lien
  // partagé, fichier, mémorisation cochée en cours de visite), l'écrire remplacerait la liste stockée
  // par une liste partielle : il est d'abord relu dans le portefeuille, puis le tout est écrit. Les
  // essais intégrés (?test=1) n'écrivent jamais.
  const memoireAgenda = { restaure: false, minuteur: null };

  const memoActif = () => !!(Q.app && Q.app.memoAgenda);
  const enEssais = () => /test=1/.test((global.location && global.location.search) || '');

  function memoriserAgenda(maintenant = new Date()) {
    clearTimeout(memoireAgenda.minuteur);
    memoireAgenda.minuteur = null;
    if (!memoActif() || enEssais()) return false;
    if (!memoireAgenda.restaure) restaurerAgenda();
    const portefeuille = Q.app.portefeuille;
    Q.ecrireStockage(CLE_AGENDA, JSON.stringify({
      v: 1, quand: maintenant.toISOString(), dossiers: portefeuille.map((x) => x.etat),
    }));
    Q.ecrireStockage(CLE_ECHEANCES, JSON.stringify(resumeEcheances(portefeuille, maintenant)));
    return true;
  }

  function planifierMemoAgenda() {
    if (!memoActif()) return;
    clearTimeout(memoireAgenda.minuteur);
    memoireAgenda.minuteur = setTimeout(() => memoriserAgenda(), DELAI_MEMO_MS);
  }

  function oublierAgenda() {
    for (const k of [CLE_AGENDA, CLE_ECHEANCES]) {
      try { global.localStorage.removeItem(k); } catch (e) { /* stockage indisponible : rien à oublier */ }
    }
  }

  // Relit l'agenda mémorisé dans le portefeuille (sans message) ; rend le nombre d'affaires reprises.
  // Relu ou vide, il peut ensuite être réécrit pendant cette visite.
  function restaurerAgenda() {
    if (!memoActif()) return 0;
    memoireAgenda.restaure = true;
    const etats = etatsMemorises(Q.lireStockage(CLE_AGENDA));
    if (!etats) return 0;
    let n = 0;
    for (const etat of etats) if (deposerDans(Q.app.portefeuille, etat) >= 0) n++;
    return n;
  }

  // La case « Mémoriser l'agenda » cochée : l'agenda déjà stocké (s'il en reste un) rejoint d'abord le
  // portefeuille, puis le tout est écrit ; rend le nombre d'affaires reprises.
  function activerMemoAgenda(maintenant = new Date()) {
    Q.app.memoAgenda = true;
    const n = memoireAgenda.restaure ? 0 : restaurerAgenda();
    memoriserAgenda(maintenant);
    return n;
  }

  function desactiverMemoAgenda() {
    Q.app.memoAgenda = false;
    clearTimeout(memoireAgenda.minuteur);
    oublierAgenda();
  }

  Object.assign(Q, {
    activerMemoAgenda, desactiverMemoAgenda, TRIS, HORIZONS, RAPPEL_JOURS, CLE_AGENDA, CLE_ECHEANCES, CLE_RAPPEL_JOUR,
    cleEtat, deposerDans,
    normaliserFiltre, lignesAgenda, elementsAgenda, texteJours, badgeAgenda, resumeEcheances, echeancesARappeler,
    notificationDuJour, fichierAgenda, nomFichierAgenda, etatsMemorises, memoireAgenda, memoriserAgenda,
    planifierMemoAgenda, oublierAgenda, restaurerAgenda,
  });
})(typeof window !== 'undefined' ? window : globalThis);
